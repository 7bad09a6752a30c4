/*
 * Drives an Updates object by hand through checks, download reports and a ready update, and
 * compares its answers and the statuses it hands to its callback with the expected ones. Published
 * keeps those statuses in order, so a test can look at the whole sequence as well as the last one.
 * The interval test passes its own times in, so it never has to sleep.
 */
#include "updates/update_state.h"

#include "json/json.h"
#include "support/support.h"

namespace velmor::updates {
namespace {

using namespace test;
using Clock = std::chrono::steady_clock;

// The callback holds `this`, so a Published must stay where it was made. `statuses` comes before
// `updates` so that the list exists before the callback can run and outlives it.
struct Published {
  std::vector<UpdateStatus> statuses;
  Updates updates{"0.1.5", true, [this](const UpdateStatus& status) { statuses.push_back(status); }};
};

TEST(UpdateState, ChecksWaitTheirIntervalAndNoneStartsWhileOneRuns) {
  const struct {
    Channel channel;
    bool failed;
    std::chrono::seconds interval;
  } cases[] = {
      {Channel::preview, false, 1800s},
      {Channel::stable, false, 1800s},
      {Channel::development, false, 60s},
      {Channel::preview, true, 60s},
  };
  for (const auto& [channel, failed, interval] : cases) {
    // A new object for each case, so that no earlier check counts towards this interval.
    Published published;
    auto& updates = published.updates;
    updates.set_update_channel(channel);
    const auto start = Clock::now();
    ASSERT_TRUE(updates.begin_update_check(false, start));
    EXPECT_FALSE(updates.begin_update_check(true, start)) << "a second check while the first runs";
    failed ? updates.fail_update_check("offline") : updates.mark_update_current();

    // After a failure on preview, 59 s is refused and 60 s accepted. The refused try must not
    // restart the interval, or the next line would fail.
    EXPECT_FALSE(updates.begin_update_check(false, start + interval - 1s));
    EXPECT_TRUE(updates.begin_update_check(false, start + interval));
    updates.mark_update_current();
    EXPECT_TRUE(updates.begin_update_check(true, start + interval)) << "force skips the interval";
  }
}

TEST(UpdateState, EveryChangeIsPublishedWithAHigherRevision) {
  Published published;
  auto& updates = published.updates;
  ASSERT_TRUE(updates.begin_update_check(false));
  updates.publish_update_status();
  updates.set_update_release_info("Notes", "0.2.0");
  updates.report_download_progress(10, std::nullopt);
  // The five bytes given here replace the 10 reported before, so `downloaded` and `total` both
  // become 5. The second argument ends up in `error` while the phase is still ready.
  updates.mark_update_ready({.update = {.version = "0.2.0"}, .bytes = "12345"}, "No space left on device");
  EXPECT_FALSE(updates.begin_update_check(true)) << "nothing is checked while an update is ready";
  // On the preview channel this must not withdraw the update: the last status published is still
  // ready.
  updates.revoke_development_update();

  std::vector<std::uint64_t> revisions;
  for (const auto& status : published.statuses) revisions.push_back(status.revision);
  EXPECT_EQ(revisions, (std::vector<std::uint64_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(must(json::write(published.statuses.back())),
            R"({"revision":6,"currentVersion":"0.1.5","channel":"preview","phase":"ready","version":"0.2.0",)"
            R"("notes":"Notes","downloaded":5,"total":5,"error":"Couldn't save the update for next startup: No )"
            R"(space left on device. You can still restart to update now."})");
}

TEST(UpdateState, WithoutAnUpdaterNothingIsChecked) {
  Updates updates("0.1.5", false, [](const UpdateStatus&) {});
  // Force skips the interval, but not this condition.
  EXPECT_FALSE(updates.begin_update_check(true));
  EXPECT_EQ(must(json::write(updates.update_status_snapshot())),
            R"({"revision":0,"currentVersion":"0.1.5","channel":"preview","phase":"disabled","version":null,)"
            R"("notes":null,"downloaded":0,"total":null,"error":null})");
}

}  // namespace
}  // namespace velmor::updates
