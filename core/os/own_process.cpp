/*
 * Records how the process was started, replaces it with another program, and turns termination
 * signals into calls of a handler. `running_program` gives an image in the form that
 * `replace_process` takes, so the two together can restart the program with its first arguments.
 */
#include "os/own_process.h"

#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "os/environment.h"
#include "os/file.h"

namespace velmor::os {

void return_freed_memory() { malloc_trim(0); }

const Result<ProgramImage>& running_program() {
  // Computed once; a failure is kept as well and not tried again.
  static const auto program = []() -> Result<ProgramImage> {
    auto executable = TRY(read_link("/proc/self/exe").context("Could not find the running program"));
    const auto command_line = TRY(read_file("/proc/self/cmdline", 1 << 20).context("Could not read the command line"));
    ProgramImage image{.executable = std::move(executable), .arguments = {}};
    for (std::size_t start = 0; start < command_line.size();) {
      // Each argument ends in a zero byte: "a\0\0b\0" gives "a", "" and "b". The last terminator
      // adds no empty argument, since `start` then equals the size.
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
  // The launcher's own variables left the environment at start, and the new program is given them back.
  std::vector<std::string> own;
  for (const auto& [name, value] : own_variables()) own.push_back(name + "=" + value);
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  // Taken only once `own` is complete, because its growth would move the strings that these
  // pointers refer to.
  for (auto& entry : own) environment.push_back(entry.data());
  environment.push_back(nullptr);
  ::execve(program.executable.c_str(), arguments.data(), environment.data());
  return fail(CoreError::from_system(errno).wrapped_in(fmt::format("Could not start {}", program.executable)));
}

void handle_termination_signals(std::function<void()> handler) {
  std::signal(SIGPIPE, SIG_IGN);

  // Caught, not blocked: a blocked signal would stay blocked in the browser that a link opens.
  static sem_t signalled;
  // Static, since the signal handlers and the detached thread go on using it after this function
  // returns.
  sem_init(&signalled, 0, 0);
  // `sem_post` is among the few calls allowed in a signal handler; the real work runs on the
  // thread below, where it may lock and allocate.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, [](int) { sem_post(&signalled); });
  std::thread([handler = std::move(handler)] {
    while (true) {
      // An interrupted wait returns nonzero and is simply repeated.
      if (sem_wait(&signalled) == 0) handler();
    }
  }).detach();
}

void name_this_thread(std::string_view name) {
  // Linux refuses a longer name outright instead of shortening it.
  const std::string cut(name.substr(0, 15));
  pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace velmor::os
