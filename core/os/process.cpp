#include "os/process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <ranges>

#include "base/cleanup.h"
#include "os/system_call.h"

namespace velmor::os {
namespace {

constexpr int private_file_descriptor = 3;

struct Pipe {
  Descriptor reading;
  Descriptor writing;
};

Result<Pipe> open_pipe() {
  int ends[2];
  TRY(check(pipe2(ends, O_CLOEXEC)));
  // Room for a burst, so that the child need not wait for its reader. Where that is refused, the usual size serves.
  fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

Result<Descriptor> file_in_memory(std::string_view text) {
  File file{Descriptor(memfd_create("arguments", MFD_CLOEXEC))};
  if (!file.descriptor()) return last_error();
  TRY(file.write(text));
  return std::move(file.descriptor());
}

std::vector<char*> argument_vector(const Command& command) {
  std::vector<char*> arguments{const_cast<char*>(command.program.c_str())};
  for (const auto& argument : command.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  return arguments;
}

std::vector<char*> environment_of(const Command& command) {
  std::vector<char*> kept;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    const auto name = text.substr(0, text.find('='));
    const bool is_removed =
        std::ranges::find(command.removed_variables, name) != command.removed_variables.end() ||
        std::ranges::any_of(command.removed_prefixes, [&](const auto& prefix) { return name.starts_with(prefix); });
    if (!is_removed) kept.push_back(*entry);
  }
  kept.push_back(nullptr);
  return kept;
}

/// Hands the system's error to the parent that waits in `spawn`.
[[noreturn]] void tell_parent_and_exit(const Descriptor& report) {
  const int error = errno;
  [[maybe_unused]] const auto written = ::write(report.number(), &error, sizeof error);
  _exit(127);
}

/// The child's side of `spawn`, between `fork` and `exec`: only calls that take no lock and allocate nothing.
[[noreturn]] void become_child(const Command& command, const Pipe& output, const Pipe& errors,
                               const Descriptor& private_file, const Descriptor& report, pid_t parent,
                               char* const* arguments, char* const* environment) {
  const auto give_up = [&] { tell_parent_and_exit(report); };
  // A child that only serves the launcher must not outlive it, even when the launcher is killed.
  if (command.ends_with_launcher) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) give_up();
    if (getppid() != parent) _exit(127);
  }
  if (setpgid(0, 0) != 0) give_up();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigprocmask(SIG_SETMASK, &signals, nullptr);

  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const auto place = [&](int from, int to) {
    // A descriptor that already has its number keeps its close-on-exec flag through `dup2`.
    if (from == to ? fcntl(to, F_SETFD, 0) != 0 : dup2(from, to) < 0) give_up();
  };
  if (nothing < 0) give_up();
  place(nothing, STDIN_FILENO);
  place(output.writing.number(), STDOUT_FILENO);
  place(errors.writing.number(), STDERR_FILENO);
  if (private_file) place(private_file.number(), private_file_descriptor);
  // Not every library opens its descriptors close-on-exec. The report pipe must stay open until `exec`.
  close_range(private_file_descriptor + (private_file ? 1 : 0), ~0U, CLOSE_RANGE_CLOEXEC);
  if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) give_up();

  execve(command.program.c_str(), arguments, environment);
  tell_parent_and_exit(report);
}

/// The child takes its own steps between `fork` and `exec`.
Result<pid_t> spawn_with_own_steps(const Command& command, const Pipe& output, const Pipe& errors,
                                   const Descriptor& private_file, char* const* arguments, char* const* environment) {
  auto report = TRY(open_pipe());
  // Above the numbers that the child gives its own descriptors, so that none of them replaces it.
  report.writing = Descriptor(fcntl(report.writing.number(), F_DUPFD_CLOEXEC, private_file_descriptor + 1));
  if (!report.writing) return last_error();
  const pid_t parent = getpid();

  // A handler of the launcher's must not run in the child before the child has put the defaults back.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t id = fork();
  if (id == 0) {
    become_child(command, output, errors, private_file, report.writing, parent, arguments, environment);
  }
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (id < 0) return fail(CoreError::from_system(fork_error));
  report.writing = {};
  int error = 0;
  const auto count = uninterrupted([&] { return read(report.reading.number(), &error, sizeof error); });
  if (count <= 0) return id;
  waitpid(id, nullptr, 0);
  return fail(CoreError::from_system(error));
}

/// The system's spawn, whose child shares the launcher's memory until it executes the program: a copy of that memory,
/// which the program throws away at once, costs more than the rest of a start. Its steps are the same as those of
/// `become_child`, but for the one that ties the child's life to the launcher's, which it cannot take.
Result<pid_t> spawn_sharing_memory(const Command& command, const Pipe& output, const Pipe& errors,
                                   const Descriptor& private_file, char* const* arguments, char* const* environment) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const Cleanup free_actions([&] { posix_spawn_file_actions_destroy(&actions); });
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const Cleanup free_attributes([&] { posix_spawnattr_destroy(&attributes); });

  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  // A descriptor that already has its number loses its close-on-exec flag through this `dup2`.
  const std::array steps{
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
      posix_spawn_file_actions_adddup2(&actions, output.writing.number(), STDOUT_FILENO),
      posix_spawn_file_actions_adddup2(&actions, errors.writing.number(), STDERR_FILENO),
      private_file ? posix_spawn_file_actions_adddup2(&actions, private_file.number(), private_file_descriptor) : 0,
      // Not every library opens its descriptors close-on-exec.
      posix_spawn_file_actions_addclosefrom_np(&actions, private_file_descriptor + (private_file ? 1 : 0)),
      command.directory.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str()),
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
      posix_spawnattr_setpgroup(&attributes, 0),
      posix_spawnattr_setsigdefault(&attributes, &all),
      posix_spawnattr_setsigmask(&attributes, &none),
  };
  if (const auto failed = std::ranges::find_if(steps, [](int error) { return error != 0; }); failed != steps.end()) {
    return fail(CoreError::from_system(*failed));
  }
  pid_t id = 0;
  const int error = posix_spawn(&id, command.program.c_str(), &actions, &attributes, arguments, environment);
  if (error != 0) return fail(CoreError::from_system(error));
  return id;
}

Result<pid_t> spawn(const Command& command, const Pipe& output, const Pipe& errors, const Descriptor& private_file) {
  auto arguments = argument_vector(command);
  auto environment = environment_of(command);
  // Only a child of our own can be tied to the launcher's life before it executes the program.
  return command.ends_with_launcher
             ? spawn_with_own_steps(command, output, errors, private_file, arguments.data(), environment.data())
             : spawn_sharing_memory(command, output, errors, private_file, arguments.data(), environment.data());
}

Result<> send_signal(const Descriptor& process, int signal) {
  const bool sent = syscall(SYS_pidfd_send_signal, process.number(), signal, nullptr, 0) == 0;
  return sent || errno == ESRCH ? Result<>() : last_error();
}

/// Reads all that the pipe holds at this moment, and closes it at its end.
void drain(Descriptor& pipe, const pollfd& state, const Process::OnOutput& on_output) {
  int waiting = 0;
  if (!pipe || ioctl(pipe.number(), FIONREAD, &waiting) != 0) return;
  if (waiting == 0) {
    if (state.revents & POLLHUP) pipe = {};
    return;
  }
  std::string block(waiting, '\0');
  const auto count = uninterrupted([&] { return read(pipe.number(), block.data(), block.size()); });
  if (count > 0) on_output(std::string_view(block).substr(0, count));
}

}  // namespace

Process::Process(std::uint32_t id, Descriptor handle, Descriptor output, Descriptor errors)
    : id_(id), handle_(std::move(handle)), output_(std::move(output)), errors_(std::move(errors)) {}

Result<Process> Process::start(const Command& command) {
  if (std::ranges::any_of(command.arguments, [](const auto& argument) { return argument.contains('\0'); })) {
    return fail(CoreError::from_system(EINVAL));
  }
  auto output = TRY(open_pipe());
  auto errors = TRY(open_pipe());
  Descriptor private_file;
  if (command.private_file) private_file = TRY(file_in_memory(*command.private_file));

  const auto id = TRY(spawn(command, output, errors, private_file));
  Descriptor handle(static_cast<int>(syscall(SYS_pidfd_open, id, 0)));
  if (!handle) {
    const auto failure = last_error();
    ::kill(id, SIGKILL);
    waitpid(id, nullptr, 0);
    return failure;
  }
  return Process(id, std::move(handle), std::move(output.reading), std::move(errors.reading));
}

bool Process::read_output(Milliseconds timeout, const OnOutput& on_output, const OnOutput& on_errors) {
  std::array watched{
      pollfd{output_.number(), POLLIN}, pollfd{errors_.number(), POLLIN}, pollfd{handle_.number(), POLLIN}};
  const auto& [output, errors, end] = watched;
  uninterrupted([&] { return poll(watched.data(), watched.size(), static_cast<int>(timeout.count())); });
  drain(output_, output, on_output);
  drain(errors_, errors, on_errors);
  return end.revents == 0;
}

bool Process::has_exited(Milliseconds timeout) const {
  pollfd end{.fd = handle_.number(), .events = POLLIN};
  return uninterrupted([&] { return poll(&end, 1, static_cast<int>(timeout.count())); }) > 0;
}

Result<int> Process::wait() {
  int status;
  TRY(check(uninterrupted([&] { return waitpid(static_cast<pid_t>(id_), &status, 0); })));
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

Result<> Process::terminate() { return send_signal(handle_, SIGTERM); }

Result<> Process::kill() { return send_signal(handle_, SIGKILL); }

Result<Finished> run(Command command, Milliseconds timeout, std::size_t kept_bytes, std::stop_token stop) {
  constexpr auto patience = 50ms;
  command.ends_with_launcher = true;
  auto process = TRY(Process::start(command));
  const auto deadline = Clock::now() + timeout;
  const auto is_abandoned = [&] { return stop.stop_requested() || Clock::now() >= deadline; };

  Finished finished;
  const auto keep_in = [kept_bytes](std::string& text) {
    return [kept_bytes, &text](std::string_view block) {
      text += block;
      if (text.size() > kept_bytes) text.erase(0, text.size() - kept_bytes);
    };
  };
  bool is_running = true;
  while (is_running && !is_abandoned()) {
    is_running = process.read_output(patience, keep_in(finished.output), keep_in(finished.errors));
  }

  if (is_running) ::kill(-static_cast<pid_t>(process.id()), SIGKILL);
  const int exit_code = TRY(process.wait());
  if (!is_running) finished.exit_code = exit_code;
  return finished;
}

namespace {

/// Changes with every boot, so that a start time from before a reboot matches nothing after it.
const std::string& boot_id() {
  static const std::string id = [] {
    auto text = read_file("/proc/sys/kernel/random/boot_id").value_or("");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }();
  return id;
}

}  // namespace

std::optional<ProcessIdentity> identify_process(std::uint32_t id) {
  const auto line = read_file(fmt::format("/proc/{}/stat", id), 4096);
  if (!line) return std::nullopt;
  // The name in parentheses may hold spaces and parentheses itself; the fields after it hold neither.
  const auto name_end = line->rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::vector<std::string_view> fields;
  for (const auto field : std::views::split(std::string_view(*line).substr(name_end + 1), ' ')) {
    if (!field.empty()) fields.emplace_back(field.begin(), field.end());
  }
  // From the third field on: the state, and the start time as the twenty-second.
  constexpr std::size_t state = 0;
  constexpr std::size_t start_time = 22 - 3;
  if (fields.size() <= start_time || fields[state] == "Z" || fields[state] == "X") return std::nullopt;
  std::uint64_t ticks = 0;
  const auto text = fields[start_time];
  if (std::from_chars(text.data(), text.data() + text.size(), ticks).ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return ProcessIdentity{id, ticks, boot_id()};
}

bool is_running(const ProcessIdentity& identity) {
  return identity.id != 0 && identify_process(identity.id) == identity;
}

bool is_folder_in_use(const Path& folder) { return is_any_folder_in_use({folder}); }

bool is_any_folder_in_use(const std::vector<Path>& folders) {
  if (folders.empty()) return false;
  const auto processes = list_directory("/proc");
  if (!processes) return false;
  // The launcher may have been started from inside an instance; it is no game.
  const auto own = std::to_string(::getpid());
  for (const auto& entry : *processes) {
    if (entry.name.empty() || entry.name == own) continue;
    if (!std::ranges::all_of(entry.name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    // Processes of other users cannot be read, and cannot hold this user's instance folder anyway.
    const auto directory = read_link(Path("/proc") / entry.name / "cwd");
    if (!directory) continue;
    if (std::ranges::any_of(folders, [&](const Path& folder) { return is_within(*directory, folder); })) return true;
  }
  return false;
}

}  // namespace velmor::os
