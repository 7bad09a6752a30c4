/*
 * Answers questions about the machine and the desktop session from the environment, GLib,
 * `sysconf` and `/proc`, and acts on the process itself through `execv` and signals. Folder
 * lookups take a variable only if it holds an absolute path, and otherwise fall back.
 * `running_program` keeps what it reads for the life of the process, in the form that
 * `replace_process` takes.
 */
#include "os/system.h"

#include <gio/gio.h>
#include <semaphore.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "os/file.h"

namespace velmor::os {
namespace {

std::optional<Path> absolute_path_in(const char* variable) {
  // Unset, empty and relative values all end as a path that is not absolute, so callers fall back
  // in each case.
  const Path path = environment_variable(variable).value_or("");
  return path.is_absolute() ? std::optional(path) : std::nullopt;
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

Result<Path> home_folder() {
  // GLib looks at HOME too before the user database, so it may hand back the same relative path
  // that was just refused; the check below catches that.
  const auto home = absolute_path_in("HOME").value_or(g_get_home_dir());
  if (!home.is_absolute()) return fail("Could not find the home folder");
  return home;
}

Result<Path> application_data_folder() {
  if (auto chosen = absolute_path_in("XDG_DATA_HOME")) return *chosen;
  return TRY(home_folder()) / ".local/share";
}

std::optional<Path> downloads_folder() {
  if (const char* chosen = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return chosen;
  const auto home = home_folder();
  if (home && os::is_directory(*home / "Downloads")) return *home / "Downloads";
  return std::nullopt;
}

Path temporary_folder() { return absolute_path_in("TMPDIR").value_or("/tmp"); }

Result<std::uint64_t> physical_memory() {
  // `sysconf` can return -1 without setting `errno`, so an older code must not linger here; ENOSYS
  // is reported in that case.
  errno = 0;
  const long pages = sysconf(_SC_PHYS_PAGES);
  if (pages < 0) return fail(CoreError::from_system(errno != 0 ? errno : ENOSYS));
  return static_cast<std::uint64_t>(pages) * sysconf(_SC_PAGESIZE);
}

std::string kernel_release() {
  utsname names{};
  uname(&names);
  return names.release;
}

Result<> move_to_trash(const Path& path) {
  // The local file system directly: the default one would first go looking for a session bus.
  g_autoptr(GFile) file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
  g_autoptr(GError) error = nullptr;
  if (!g_file_trash(file, nullptr, &error)) return fail("{}", error->message);
  return {};
}

const Result<ProgramImage>& running_program() {
  static const auto program = []() -> Result<ProgramImage> {
    auto executable = TRY(read_link("/proc/self/exe").context("Could not find the running program"));
    const auto command_line = TRY(read_file("/proc/self/cmdline", 1 << 20).context("Could not read the command line"));
    ProgramImage image{.executable = std::move(executable), .arguments = {}};
    // A zero byte ends each argument: "app\0--x\0" gives "app" from 0 to 3, then "--x" from 4 to
    // 7, and stops at 8. An empty argument is kept.
    for (std::size_t start = 0; start < command_line.size();) {
      auto end = command_line.find('\0', start);
      if (end == std::string::npos) end = command_line.size();
      image.arguments.emplace_back(command_line.substr(start, end - start));
      start = end + 1;
    }
    if (image.arguments.empty()) image.arguments.push_back(image.executable.string());
    return image;
  }();
  return program;
}

Result<> replace_process(const ProgramImage& program) {
  std::vector<char*> arguments;
  for (const auto& argument : program.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  ::execv(program.executable.c_str(), arguments.data());
  return fail(CoreError::from_system(errno).wrapped_in(fmt::format("Could not start {}", program.executable)));
}

void handle_termination_signals(std::function<void()> handler) {
  std::signal(SIGPIPE, SIG_IGN);

  // Caught, not blocked: a blocked signal would stay blocked in the browser that a link opens.
  static sem_t signalled;
  sem_init(&signalled, 0, 0);
  // `sem_post` may be called in a signal handler, where little else may; `handler` runs on the
  // thread below, free to lock and allocate.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, [](int) { sem_post(&signalled); });
  std::thread([handler = std::move(handler)] {
    while (true) {
      if (sem_wait(&signalled) == 0) handler();
    }
  }).detach();
}

}  // namespace velmor::os
