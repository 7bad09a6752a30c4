#include "launcher/locks.h"

#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "launcher/content.h"
#include "launcher/content_install.h"
#include "launcher/instances.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using namespace std::chrono_literals;

/// Whether `condition` came true; the deadline only ends a hang.
bool eventually(const std::function<bool()>& condition) {
  for (const auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
    if (condition()) return true;
    std::this_thread::yield();
  }
  return false;
}

/// Asked from a thread that holds no side of the gate.
bool lets_readers_in(LauncherGate& gate) {
  return std::async(std::launch::async,
                    [&] {
                      if (!gate.try_lock_shared()) return false;
                      gate.unlock_shared();
                      return true;
                    })
      .get();
}

/// Whether the thread sleeps, as one does that waits for a lock that another holds.
bool sleeps(pid_t thread) {
  std::ifstream stat(fmt::format("/proc/self/task/{}/stat", thread));
  const std::string line(std::istreambuf_iterator<char>(stat), {});
  const auto state = line.rfind(") ");
  return state != line.npos && line.substr(state + 2, 1) == "S";
}

/// Runs `work` on a thread of its own, and waits until it is done or sleeps; gives whether it is done.
template <class Work>
auto beside(Work work) {
  auto started = std::make_shared<std::promise<pid_t>>();
  auto running = std::async(std::launch::async, [started, work] {
    started->set_value(gettid());
    return work();
  });
  const auto thread = started->get_future().get();
  eventually([&] { return running.wait_for(0s) == std::future_status::ready || sleeps(thread); });
  return running;
}

template <class T>
bool is_done(const std::future<T>& work) {
  return work.wait_for(0s) == std::future_status::ready;
}

class Locks : public testing::Test {
 protected:
  /// From another thread, as a second command would.
  std::string saving(const Instance& instance) {
    return outcome(std::async(std::launch::async, [&] { return save_instance(*launcher, instance); }).get());
  }
  /// A batch of one mod that the player added by hand, whose finish turns its receipt's undo offer into a lasting one.
  Uuid removed_batch(const Instance& instance, const std::string& filename) {
    put_file(instance.directory / "mods" / filename, "added by hand");
    return must(remove_content(*launcher, instance.id, ContentKind::mod, {filename})).batch;
  }
  /// A file added by hand cannot be had again, so the finish keeps it, held for the player.
  static bool is_finished(const Instance& instance, Uuid batch) {
    const auto held = instance.directory / "mods/.removed" / fmt::format("{}.held.json", batch);
    return os::is_file(held) && file_text(held).contains(R"("expire_with_toast":false)");
  }

  const Sandbox data;
  std::shared_ptr<Launcher> launcher = must(open_launcher(data.path()));
  const Instance a = must(create_instance(*launcher, "A", "1.21.1"));
  const Instance b = must(create_instance(*launcher, "B", "1.21.1"));
};

TEST_F(Locks, AnInstallationRefusesEveryChange) {
  const std::lock_guard installation(launcher->installation);
  EXPECT_EQ(saving(a), "Wait for the current installation to finish");
}

TEST_F(Locks, AGuardRefusesChangesOfItsInstanceAndQueuesOtherInstalls) {
  std::optional use = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  EXPECT_EQ(saving(a), "Wait for this instance’s mod installations to finish");
  EXPECT_EQ(saving(b), "ok");

  auto second = beside([&] { must(acquire_instance_guard(*launcher, a.id, ContentKind::shader)); });
  EXPECT_FALSE(is_done(second));
  use.reset();
  EXPECT_EQ(second.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(saving(a), "ok");
}

TEST_F(Locks, AWaitingWriterHoldsNoReaderBackAndGetsTheGateTheMomentItIsFree) {
  std::optional install = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  std::promise<void> done;
  auto writer = beside([&, finished = done.get_future().share()] {
    if (!launcher->gate.lock_once_free({})) return false;
    finished.wait();
    launcher->gate.unlock();
    return true;
  });
  ASSERT_FALSE(is_done(writer));
  EXPECT_TRUE(lets_readers_in(launcher->gate));
  EXPECT_EQ(saving(b), "ok");

  // Whoever comes next finds the gate taken, even a reader that was under way before.
  launcher->gate.lock_shared();
  install.reset();
  launcher->gate.unlock_shared();
  EXPECT_FALSE(launcher->gate.try_lock_shared());
  EXPECT_FALSE(lets_readers_in(launcher->gate));
  done.set_value();
  EXPECT_TRUE(writer.get());
  EXPECT_TRUE(lets_readers_in(launcher->gate));
}

TEST_F(Locks, AWriterThatStopsWaitingLeavesNothingTaken) {
  launcher->gate.lock_shared();
  std::stop_source stop;
  auto writer = beside([&] { return launcher->gate.lock_once_free(stop.get_token()); });
  ASSERT_FALSE(is_done(writer));
  stop.request_stop();
  ASSERT_EQ(writer.wait_for(60s), std::future_status::ready);
  EXPECT_FALSE(writer.get());
  launcher->gate.unlock_shared();
  ASSERT_TRUE(launcher->gate.try_lock());
  launcher->gate.unlock();
}

TEST_F(Locks, AFinishAnswersAtOnceAndWaitsInTheBackgroundUntilTheGateIsFree) {
  const auto batch = removed_batch(b, "own.jar");
  std::optional install = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  EXPECT_EQ(outcome(complete_mod_removal(*launcher, b.id, batch)), "ok");

  // Other work goes on meanwhile, undoing a removal whose finish waits as well.
  const auto again = removed_batch(b, "again.jar");
  EXPECT_EQ(outcome(complete_mod_removal(*launcher, b.id, again)), "ok");
  EXPECT_EQ(saving(b), "ok");
  EXPECT_EQ(must(undo_content_removal(*launcher, b.id, ContentKind::mod, again)), FileNames{"again.jar"});
  const auto picked = put_zip(data / "picked.zip", {{"pack.mcmeta", "{}"}});
  EXPECT_EQ(outcome(import_content_file(*launcher, b.id, ContentKind::resourcepack, picked)), "ok");
  EXPECT_FALSE(is_finished(b, batch));

  install.reset();
  EXPECT_TRUE(eventually([&] { return is_finished(b, batch); }));
  EXPECT_EQ(names_in(b.directory / "mods"), (std::vector<std::string>{".removed", "again.jar"}));
}

TEST_F(Locks, AFinishThatCannotBeDoneIsRefusedAtOnceEvenWhileTheGateIsHeld) {
  const auto batch = removed_batch(b, "own.jar");
  const auto use = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  put_file(b.directory / "mods/.removed" / fmt::format("{}.json", batch), "{");
  EXPECT_EQ(outcome(complete_mod_removal(*launcher, b.id, batch)), "EOF while parsing an object at line 1 column 1");
  EXPECT_EQ(outcome(complete_mod_removal(*launcher, Uuid::random(), batch)), "Instance not found");
  EXPECT_EQ(outcome(complete_mod_removal(*launcher, b.id, Uuid::random())), "ok");
}

TEST_F(Locks, AFinishThatStillWaitsWhenTheLauncherEndsIsDoneByTheNextStart) {
  const auto batch = removed_batch(b, "own.jar");
  // As a command that still runs when the launcher goes.
  launcher->gate.lock_shared();
  EXPECT_EQ(outcome(complete_mod_removal(*launcher, b.id, batch)), "ok");
  launcher.reset();
  EXPECT_FALSE(is_finished(b, batch));

  launcher = must(open_launcher(data.path()));
  EXPECT_TRUE(is_finished(b, batch));
}

}  // namespace
}  // namespace velmor
