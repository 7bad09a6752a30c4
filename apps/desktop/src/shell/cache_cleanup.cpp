/*
 * Runs one background task that sleeps, tries a retention pass and picks the next sleep from its
 * outcome. Callers only change the retention or wake the task; the pass itself happens on the
 * task's thread, and gives way to a stop or an update restart through the watch built in run_pass.
 */
#include "shell/cache_cleanup.h"

#include "base/workers.h"
#include "launcher/storage.h"
#include "shell/app.h"

namespace velmor {
namespace {

constexpr auto first_delay = 10s;
constexpr auto delay_after_pass = 3600s;
constexpr auto delay_after_skip = 60s;
constexpr auto delay_after_failure = 300s;

Result<RetentionPass> run_pass(App& app, std::stop_token stop) {
  RestartWatch restart{TRY(app.activities.ensure_not_restarting()),
                       [&activities = app.activities] { return activities.restart_generation(); },
                       std::move(stop)};
  return apply_cache_retention(*app.launcher, restart);
}

}  // namespace

// The task is the last member, so it starts when the others are ready and is joined before they
// go.
CacheCleanup::CacheCleanup(App& app, std::optional<std::uint32_t> retention_days)
    : app_(app), retention_days_(retention_days), task_([this](std::stop_token stop) { cleanup_loop(stop); }) {}

void CacheCleanup::set_retention(std::optional<std::uint32_t> retention_days) {
  const auto held = retention_days_.lock();
  if (*held == retention_days) return;
  *held = retention_days;
  changed_.wake();
}

void CacheCleanup::nudge() {
  const auto held = retention_days_.lock();
  // An empty retention is not equal to 0, so a nudge leaves a switched-off cleanup asleep.
  if (*held == 0u) changed_.wake();
}

void CacheCleanup::cleanup_loop(std::stop_token stop) {
  Milliseconds delay = first_delay;
  while (true) {
    changed_.wait_for(delay, stop);
    if (stop.stop_requested()) return;
    delay = delay_after_pass;
    // Without a retention nothing is removed, but the loop goes on, since set_retention may wake
    // it with a value.
    if (!retention_days_.copy()) continue;

    Result<RetentionPass> pass = PassSkipped();
    const auto ran = contain_panic([&] {
      pass = run_pass(app_, stop);
      return Result<>();
    });
    if (!ran) pass = fail(ran.error());
    if (stop.stop_requested()) return;

    if (!pass) {
      report("Automatic cache cleanup failed: {}", pass.error().text());
      delay = delay_after_failure;
    } else if (std::holds_alternative<PassSkipped>(*pass)) {
      delay = delay_after_skip;
    } else if (std::get<CleanupOutcome>(*pass).removed_files > 0) {
      app_.emit("download-cache-cleaned", nullptr);
    }
  }
}

}  // namespace velmor
