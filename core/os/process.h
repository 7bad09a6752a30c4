// Child processes. They start without a shell, with default signals and in a process group of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "os/file.h"

namespace velmor::os {

struct Command {
  Path program;
  std::vector<std::string> arguments;
  /// Empty for the launcher's own.
  Path directory;
  /// Left out of the environment that the child inherits.
  std::vector<std::string> removed_variables;
  /// So is every variable whose name begins with one of these.
  std::vector<std::string> removed_prefixes;
  /// Text that the child, and no other user, can read at `private_file_path`; a command line is public.
  std::optional<std::string> private_file;
  /// Killed when the launcher ends, however it ends. Only for a child started by a thread that waits for its end: the
  /// system ties this to the starting thread.
  bool ends_with_launcher = false;
};

inline constexpr std::string_view private_file_path = "/proc/self/fd/3";

/// A child is addressed by a handle, not by its number, so a signal never reaches a stranger that took the number over.
/// All members may be called from different threads. A child that still runs is left running by the destructor.
class Process {
 public:
  static Result<Process> start(const Command& command);

  std::uint32_t id() const { return id_; }

  using OnOutput = std::function<void(std::string_view block)>;
  /// Hands over what it has written, after waiting up to `timeout` for something. False once it has ended and all of
  /// that was handed over, even if a child of its own keeps the pipes open. For one thread at a time.
  bool read_output(Milliseconds timeout, const OnOutput& on_output, const OnOutput& on_errors);

  /// Whether it has ended, after waiting up to `timeout` for that.
  bool has_exited(Milliseconds timeout = {}) const;
  /// Waits for its end and reaps it; call it once. Death by a signal is 128 plus the signal.
  Result<int> wait();
  /// Asks it to end.
  Result<> terminate();
  /// Ends it at once.
  Result<> kill();

 private:
  Process(std::uint32_t id, Descriptor handle, Descriptor output, Descriptor errors);

  std::uint32_t id_;
  Descriptor handle_;
  Descriptor output_;
  Descriptor errors_;
};

struct Finished {
  /// None when the time ran out or a stop was requested; the child was then killed.
  std::optional<int> exit_code;
  std::string output;
  std::string errors;
};

/// Runs a command to its end, keeping the last `kept_bytes` of each of its streams. The child ends with the launcher.
Result<Finished> run(Command command, Milliseconds timeout, std::size_t kept_bytes = 1 << 20,
                     std::stop_token stop = {});

/// Tells a process from every other, also from one that takes its number over later, or after a reboot.
struct ProcessIdentity {
  std::uint32_t id = 0;
  /// In clock ticks after the boot.
  std::uint64_t start_time = 0;
  std::string boot;

  bool operator==(const ProcessIdentity&) const = default;
};

/// The identity of a process that runs now; none once it has ended, even while it waits to be reaped.
std::optional<ProcessIdentity> identify_process(std::uint32_t id);
/// Whether the very process of `identity` still runs.
bool is_running(const ProcessIdentity& identity);

/// Whether a process of this user, other than this one, works in `folder` or below it. A folder in use can still be
/// renamed here, and a program that works in it would find its files swapped under it; so this is asked before an
/// instance's folder or its mods are replaced. Any program counts, not only a game. `folder` is canonical.
bool is_folder_in_use(const Path& folder);
/// The same for several folders, with one look at the processes.
bool is_any_folder_in_use(const std::vector<Path>& folders);

}  // namespace velmor::os
