/*
 * Runs the storage work in a sandbox folder and watches whether one unused object survives. The
 * fixture sets a retention of zero days, so an undisturbed pass deletes the object; the tests then
 * put obstacles in its way, such as a held gate, an announced launch or a quit. pass_outcome turns
 * the three possible endings, an error, a skip or a count of removed files, into text to compare.
 */
#include "launcher/storage.h"

#include <filesystem>
#include <future>

#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "instances/settings.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

class StorageWork : public testing::Test {
 protected:
  StorageWork() { retain_for(0); }

  void retain_for(std::optional<std::uint32_t> days) {
    Settings settings;
    settings.cache_retention_days = days;
    must(write_launcher_settings(data.path(), settings));
  }
  /// An object that nothing uses and that could be fetched again.
  Path unused_object() {
    const auto object = must(import_file_into_store(data.path(), put_file(data / "picked", "mod")));
    must(save_mod_source(data.path(), object.filename().string(), ModrinthSource{"P", "V"}));
    std::filesystem::remove(data / "picked");
    return object;
  }
  std::string pass_outcome() {
    const auto pass = apply_cache_retention(*launcher, restart);
    if (!pass) return pass.error().text();
    if (std::holds_alternative<PassSkipped>(*pass)) return "skipped";
    return fmt::format("removed {}", std::get<CleanupOutcome>(*pass).removed_files);
  }
  /// From another thread, as a command would.
  template <class Work>
  auto beside(Work work) {
    // get waits for the result, so the work runs on a different thread from the gate's holder but
    // still in step with the test.
    return std::async(std::launch::async, work).get();
  }

  // Declared before launcher, which is opened in this folder and so must be destroyed first.
  const Sandbox data;
  const std::shared_ptr<Launcher> launcher = must(open_launcher(data.path()));
  std::uint64_t generation = 3;
  // Starts equal to generation above, so no restart is seen until a test raises that.
  RestartWatch restart{3, [this] { return generation; }};
};

TEST_F(StorageWork, GivesWayToAnyoneWhoHoldsTheGate) {
  const auto object = unused_object();
  {
    const std::shared_lock instance_work(launcher->gate);
    EXPECT_EQ(beside([&] { return outcome(refresh_storage_under_gate(*launcher, restart)); }),
              "Wait for downloads and installations to finish");
    EXPECT_EQ(beside([&] { return outcome(clean_cached_files(*launcher, CleanupKind::mods, {})); }),
              "Wait for downloads and installations to finish");
    EXPECT_EQ(beside([&] { return pass_outcome(); }), "skipped");
    retain_for(std::nullopt);
    // Without a retention the pass returns before it tries the gate, hence an empty outcome and
    // not a skip.
    EXPECT_EQ(beside([&] { return pass_outcome(); }), "removed 0");
  }
  EXPECT_TRUE(os::is_file(object));
  retain_for(0);
  EXPECT_EQ(pass_outcome(), "removed 1");
  EXPECT_FALSE(os::is_file(object));
}

TEST_F(StorageWork, StopsForALaunchOrAnUpdateRestart) {
  const auto object = unused_object();
  ++launcher->launch_announcements;
  EXPECT_EQ(outcome(refresh_storage_under_gate(*launcher, restart)),
            "Storage refresh deferred while Minecraft starts.");
  EXPECT_EQ(pass_outcome(), "skipped");
  --launcher->launch_announcements;

  ++generation;
  EXPECT_EQ(outcome(refresh_storage_under_gate(*launcher, restart)),
            "Storage refresh interrupted by the launcher update.");
  // Unlike the launch above, a restart isn't turned into a skip.
  EXPECT_EQ(pass_outcome(), "Storage refresh interrupted by the launcher update.");
  EXPECT_TRUE(os::is_file(object));
}

TEST_F(StorageWork, DeletesNothingWhenTheRetentionChangedDuringThePass) {
  const auto object = unused_object();
  restart.current = [this] {
    // The pass has loaded 0 days before a check calls this; the settings read after measuring say
    // 30, and the mismatch ends the pass.
    retain_for(30);
    return generation;
  };
  EXPECT_EQ(pass_outcome(), "skipped");
  EXPECT_TRUE(os::is_file(object));
}

TEST_F(StorageWork, EndsAtItsNextStepWhenTheLauncherQuits) {
  const auto object = unused_object();
  std::stop_source quit;
  restart.quitting = quit.get_token();
  // The quit arrives while the pass measures, after its first step.
  restart.current = [&] {
    // The check looks at quitting before it calls current, so the first check still succeeds and
    // the next one fails.
    quit.request_stop();
    return generation;
  };
  EXPECT_EQ(pass_outcome(), "Storage work stopped because the launcher is closing.");
  EXPECT_EQ(outcome(refresh_storage_under_gate(*launcher, restart)),
            "Storage work stopped because the launcher is closing.");
  EXPECT_TRUE(os::is_file(object));
}

TEST_F(StorageWork, APendingPackInstallHoldsTheAutomaticPassBack) {
  const auto object = unused_object();
  put_file(data / "pack-installs" / Uuid::random().text() / "request.json", "{}");
  // A count of 0 and not a skip: the pass ran to its end, but the pending request kept the object.
  EXPECT_EQ(pass_outcome(), "removed 0");
  EXPECT_TRUE(must(refresh_storage_under_gate(*launcher, restart)).cleanup_paused);
  EXPECT_TRUE(os::is_file(object));
}

}  // namespace
}  // namespace velmor
