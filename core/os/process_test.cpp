#include "os/process.h"

#include "support/support.h"

namespace velmor::os {
namespace {

using namespace test;

Command shell(std::string script) { return {.program = "/bin/sh", .arguments = {"-c", std::move(script)}}; }

TEST(Process, GetsItsFolderEnvironmentAndPrivateFile) {
  auto command = shell(fmt::format("pwd; echo \"[$HOME]\" >&2; cat {}; exit 3", private_file_path));
  command.directory = "/usr";
  command.removed_variables = {"HOME"};
  command.private_file = "secret";

  const auto finished = must(run(command, 60s));
  EXPECT_EQ(finished.exit_code, 3);
  EXPECT_EQ(finished.output, "/usr\nsecret");
  EXPECT_EQ(finished.errors, "[]\n");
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

  lock.reset();
  EXPECT_EQ(outcome(must(File::open_or_create(sandbox / "lock")).try_lock()), "ok");
  must(child.kill());
  EXPECT_EQ(must(child.wait()), 128 + 9);
}

}  // namespace
}  // namespace velmor::os
