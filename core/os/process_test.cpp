/*
 * Starts real shells and `sleep` programs and checks what the system shows of them: output, exit
 * codes, locks and entries in /proc. A test that changes its environment or lets a launcher die
 * does so in a forked process, which reports back through a pipe or a file. The long sleeps
 * outlast the tests, so they have to be ended by a signal.
 */
#include "os/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/support.h"

namespace velmor::os {
namespace {

using namespace test;

// A script that begins with `exec` replaces the shell, so the child's number and a signal sent to
// it belong to `sleep` itself.
Command shell(std::string script) { return {.program = "/bin/sh", .arguments = {"-c", std::move(script)}}; }

TEST(Process, GetsItsFolderEnvironmentAndPrivateFile) {
  // The folder and the private file go to one stream, the variable to the other. `cat` adds no
  // line end, so the output stops right after `secret`; without HOME the brackets stay empty.
  auto command = shell(fmt::format("pwd; echo \"[$HOME]\" >&2; cat {}; exit 3", private_file_path));
  command.directory = "/usr";
  command.removed_variables = {"HOME"};
  command.private_file = "secret";

  const auto finished = must(run(command, 60s));
  EXPECT_EQ(finished.exit_code, 3);
  EXPECT_EQ(finished.output, "/usr\nsecret");
  EXPECT_EQ(finished.errors, "[]\n");
}

/// What `body` wrote, run in a child process: whatever it changes of its process, such as the environment, stays there.
std::string in_child_process(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::string text;
    // Never back into the test runner, which would go on with the other tests in this process.
    try {
      text = body();
    } catch (...) {
      text = "an exception";
    }
    [[maybe_unused]] const auto written = write(ends[1], text.data(), text.size());
    // `_exit` flushes no buffers copied from the test runner, which would print their text a
    // second time.
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char block[4096];
  // Ends only once no writing end is open, hence the `close` above. It comes before `waitpid`,
  // since a child with more text than the pipe holds would block and never exit.
  for (ssize_t count; (count = read(ends[0], block, sizeof block)) > 0;) text.append(block, count);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : fmt::format("{} and then status {}", text, status);
}

TEST(Process, LeavesOutTheVariablesOfItsPrefixes) {
  const auto output = in_child_process([] {
    setenv("LEFT_OUT_ONE", "1", 1);
    // This name is the bare prefix and goes too. LEFT_OUTSIDE lacks the last underscore and stays;
    // `grep` would show all three.
    setenv("LEFT_OUT_", "2", 1);
    setenv("LEFT_OUTSIDE", "3", 1);
    auto command = shell("env | grep ^LEFT_OUT");
    command.removed_prefixes = {"LEFT_OUT_"};
    const auto finished = run(command, 60s);
    return finished ? finished->output : outcome(finished);
  });
  EXPECT_EQ(output, "LEFT_OUTSIDE=3\n");
  // Set in the child alone, they reach no later test.
  EXPECT_EQ(std::getenv("LEFT_OUTSIDE"), nullptr);
}

TEST(Process, ReportsSignalsTimeOutsAndMissingPrograms) {
  EXPECT_EQ(must(run(shell("kill -TERM $$"), 60s)).exit_code, 128 + 15);
  EXPECT_EQ(must(run(shell("exec sleep 600"), 10ms)).exit_code, std::nullopt);
  EXPECT_EQ(outcome(run({.program = "/no/such/java"}, 60s)), "No such file or directory (os error 2)");
}

TEST(Process, DoesNotInheritALock) {
  const Sandbox sandbox;
  std::optional lock = must(File::open_or_create(sandbox / "lock"));
  must(lock->try_lock());
  auto child = must(Process::start(shell("exec sleep 600")));
  EXPECT_FALSE(must(File::open_or_create(sandbox / "lock")).try_lock());

  // The child still sleeps here. Had it inherited the descriptor, it would keep the lock, and the
  // next attempt would fail.
  lock.reset();
  EXPECT_EQ(outcome(must(File::open_or_create(sandbox / "lock")).try_lock()), "ok");
  must(child.kill());
  EXPECT_EQ(must(child.wait()), 128 + 9);
}

TEST(Process, IsKnownByItsIdentityUntilItEnds) {
  const Sandbox sandbox;
  // The system shows a program's file name in parentheses, and such a name may hold parentheses and spaces itself.
  const auto program = sandbox / "odd) name (";
  std::filesystem::copy_file("/bin/sleep", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  const auto launcher = identify_process(getpid()).value();
  auto child = must(Process::start({.program = program, .arguments = {"600"}}));
  auto later = must(Process::start(shell("exec sleep 600")));

  const auto game = identify_process(child.id());
  ASSERT_TRUE(game);
  EXPECT_TRUE(is_running(*game));
  EXPECT_EQ(game->boot, launcher.boot);
  EXPECT_EQ(game->boot.size(), 36u);
  // Clock ticks only go forward.
  EXPECT_GE(game->start_time, launcher.start_time);
  EXPECT_LE(game->start_time, identify_process(later.id()).value().start_time);
  // Each of these two differs from the real identity in one field, so the number alone is not
  // enough for a match.
  const ProcessIdentity took_the_number_over{game->id, game->start_time + 1, game->boot};
  const ProcessIdentity before_a_reboot{game->id, game->start_time, "00000000-0000-4000-8000-000000000000"};
  EXPECT_FALSE(is_running(took_the_number_over));
  EXPECT_FALSE(is_running(before_a_reboot));

  must(child.kill());
  ASSERT_TRUE(child.has_exited(60s));
  // It has ended, though it waits to be reaped.
  EXPECT_FALSE(identify_process(child.id()));
  EXPECT_FALSE(is_running(*game));
  // `has_exited` did not reap the child, so its status is still there: 128 + 9 = 137.
  EXPECT_EQ(must(child.wait()), 128 + 9);
  must(later.kill());
  EXPECT_EQ(must(later.wait()), 128 + 9);
}

/// Whether the process is gone or only waits to be reaped.
bool has_ended(const std::string& id) {
  std::ifstream stat("/proc/" + id + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The state follows the name: in `42 (sleep) Z 1` the match is at 9, and the letter at 11.
  const auto state = line.find(") ");
  return state != std::string::npos && line.substr(state + 2, 1) == "Z";
}

TEST(Process, AChildRunToItsEndDiesWithTheLauncher) {
  const Sandbox sandbox;
  const auto id_file = sandbox / "id";
  const pid_t launcher = fork();
  if (launcher == 0) {
    // The rename makes the file appear with the whole number in it, so the loop below never reads
    // half of one.
    const auto ran =
        run(shell(fmt::format("echo $$ > {}.part; mv {}.part {}; exec sleep 600", id_file, id_file, id_file)), 600s);
    _exit(ran ? 0 : 1);
  }
  std::string child;
  for (int tries = 0; tries < 6000 && child.empty(); ++tries) {
    if (std::filesystem::exists(id_file)) child = file_text(id_file);
    if (child.empty()) std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(child.empty());
  child = child.substr(0, child.find('\n'));
  EXPECT_FALSE(has_ended(child));

  ::kill(launcher, SIGKILL);
  waitpid(launcher, nullptr, 0);
  bool ended = false;
  // Polled, because the child belongs to the launcher, and `waitpid` works only for a process's
  // own children.
  for (int tries = 0; tries < 6000 && !ended; ++tries) {
    ended = has_ended(child);
    if (!ended) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(ended);
  if (!ended) ::kill(std::stoi(child), SIGKILL);
}

TEST(Process, AGameOutlivesTheLauncherThatStartedIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t launcher = fork();
  if (launcher == 0) {
    auto game = Process::start(shell("exec sleep 600"));
    const auto id = game ? game->id() : 0;
    [[maybe_unused]] const auto written = write(ends[1], &id, sizeof id);
    _exit(0);
  }
  close(ends[1]);
  std::uint32_t game = 0;
  ASSERT_EQ(read(ends[0], &game, sizeof game), sizeof game);
  close(ends[0]);
  waitpid(launcher, nullptr, 0);
  // Zero stands for a failed start. It must not get to `kill`, where 0 means the caller's whole
  // process group.
  ASSERT_NE(game, 0u);
  EXPECT_FALSE(has_ended(std::to_string(game)));
  ::kill(static_cast<pid_t>(game), SIGKILL);
}

}  // namespace
}  // namespace velmor::os
