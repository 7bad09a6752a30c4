#include "launcher/locks.h"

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

class Locks : public testing::Test {
 protected:
  /// From another thread, as a second command would.
  std::string saving(const Instance& instance) {
    return outcome(std::async(std::launch::async, [&] { return save_instance(*launcher, instance); }).get());
  }

  const Sandbox data;
  const std::shared_ptr<Launcher> launcher = must(open_launcher(data.path()));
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

  std::atomic<bool> released = false;
  auto second = std::async(std::launch::async, [&] {
    const auto turn = must(acquire_instance_guard(*launcher, a.id, ContentKind::shader));
    return released.load();
  });
  released = true;
  use.reset();
  EXPECT_TRUE(second.get());
  EXPECT_EQ(saving(a), "ok");
}

TEST_F(Locks, AWaitingWriterHoldsBackNewWorkAndStillGetsIn) {
  std::optional install = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  std::mutex noted;
  std::vector<std::string> order;
  const auto note = [&](std::string what) {
    const std::scoped_lock lock(noted);
    order.push_back(std::move(what));
  };

  auto writer = std::async(std::launch::async, [&] {
    const std::scoped_lock exclusive(launcher->gate);
    note("writer");
  });
  EXPECT_TRUE(eventually([&] { return !lets_readers_in(launcher->gate); }));
  auto save = std::async(std::launch::async, [&] {
    auto saved = outcome(save_instance(*launcher, b));
    note("save");
    return saved;
  });

  install.reset();
  writer.get();
  EXPECT_EQ(save.get(), "ok");
  EXPECT_EQ(order, (std::vector<std::string>{"writer", "save"}));
  EXPECT_TRUE(lets_readers_in(launcher->gate));
}

TEST_F(Locks, WorkThatWaitsForThePlayerHoldsBackNoOtherWorkBehindAWaitingWriter) {
  // As a pack install does while the player brings a file that only the website hands out.
  std::optional install = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  auto writer = std::async(std::launch::async, [&] { const std::scoped_lock exclusive(launcher->gate); });
  EXPECT_TRUE(eventually([&] { return !lets_readers_in(launcher->gate); }));
  launcher->gate.park();
  EXPECT_TRUE(lets_readers_in(launcher->gate));
  EXPECT_EQ(saving(b), "ok");
  launcher->gate.unpark();
  EXPECT_FALSE(lets_readers_in(launcher->gate));
  install.reset();
  EXPECT_EQ(writer.wait_for(60s), std::future_status::ready);
}

TEST_F(Locks, AnImportGetsInBesideTheWorkThatMayWaitForItWhileAWriterWaits) {
  // As a pack install does while the player brings a file that only the website hands out.
  std::optional install = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  auto writer = std::async(std::launch::async, [&] { const std::scoped_lock exclusive(launcher->gate); });
  EXPECT_TRUE(eventually([&] { return !lets_readers_in(launcher->gate); }));

  auto import = std::async(std::launch::async,
                           [&] { return outcome(import_curseforge_file(*launcher, "1", data / "missing.jar")); });
  EXPECT_EQ(import.wait_for(60s), std::future_status::ready);
  install.reset();
  writer.get();
  EXPECT_NE(import.get(), "ok");
}

TEST_F(Locks, AnOperationCannotEnterTheGateAgainFromInside) {
  const auto use = must(acquire_instance_guard(*launcher, a.id, ContentKind::mod));
  EXPECT_THROW(save_instance(*launcher, b).ignore(), std::logic_error);
  EXPECT_THROW(complete_mod_removal(*launcher, b.id, Uuid::random()).ignore(), std::logic_error);
  // Nothing was left taken.
  EXPECT_TRUE(lets_readers_in(launcher->gate));
  EXPECT_EQ(saving(b), "ok");
}

}  // namespace
}  // namespace velmor
