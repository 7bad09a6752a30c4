#include "launcher/locks.h"

#include <future>

#include "launcher/instances.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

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

}  // namespace
}  // namespace velmor
