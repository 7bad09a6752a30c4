#include "os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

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

std::vector<char*> environment_without(const std::vector<std::string>& removed) {
  std::vector<char*> kept;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    if (std::ranges::find(removed, text.substr(0, text.find('='))) == removed.end()) kept.push_back(*entry);
  }
  kept.push_back(nullptr);
  return kept;
}

Result<pid_t> spawn(const Command& command, const Pipe& output, const Pipe& errors, const Descriptor& private_file) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  const Cleanup release([&] {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  });

  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output.writing.number(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.writing.number(), STDERR_FILENO);
  if (private_file) posix_spawn_file_actions_adddup2(&actions, private_file.number(), private_file_descriptor);
  // Not every library opens its descriptors close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, private_file_descriptor + (private_file ? 1 : 0));
  if (!command.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());

  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t id;
  const int error = posix_spawn(&id,
                                command.program.c_str(),
                                &actions,
                                &attributes,
                                argument_vector(command).data(),
                                environment_without(command.removed_variables).data());
  if (error != 0) return fail(CoreError::from_system(error));
  return id;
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

Result<Finished> run(const Command& command, Milliseconds timeout, std::size_t kept_bytes, std::stop_token stop) {
  constexpr auto patience = 50ms;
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

bool is_folder_in_use(const Path& folder) {
  const auto processes = list_directory("/proc");
  if (!processes) return false;
  // The launcher may have been started from inside an instance; it is no game.
  const auto own = std::to_string(::getpid());
  for (const auto& entry : *processes) {
    if (entry.name.empty() || entry.name == own) continue;
    if (!std::ranges::all_of(entry.name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    // Processes of other users cannot be read, and cannot hold this user's instance folder anyway.
    const auto directory = read_link(Path("/proc") / entry.name / "cwd");
    if (directory && is_within(*directory, folder)) return true;
  }
  return false;
}

}  // namespace velmor::os
