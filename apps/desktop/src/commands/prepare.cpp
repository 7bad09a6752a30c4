/*
 * Prepares an instance and, if a launch was asked for, logs how long each stage took and then
 * minimizes the launcher for the game.
 */
#include "launcher/prepare.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "game/process_host.h"
#include "shell/lifecycle.h"

namespace velmor {
namespace {

/// Empty when the page named no moment, or one that has not come yet.
std::string describe_click_delay(std::optional<std::uint64_t> clicked_at, Time requested) {
  const auto requested_at = unix_milliseconds(requested);
  // A click at 1000 and a request at 1250 give "250 ms from Play to request, ". Later clicks are
  // refused, so the difference cannot go below zero.
  if (!clicked_at || *clicked_at > requested_at) return {};
  return fmt::format("{} ms from Play to request, ", requested_at - *clicked_at);
}

Result<LaunchPlan> prepare(Call& call, Uuid id, bool launch, std::optional<Uuid> recent,
                           std::optional<std::uint64_t> clicked_at) {
  auto& launcher = *call.app.launcher;
  // Read before any work, so it covers only the wait. With 40 ms here and 900 ms at the log line,
  // preparation counts as 860 ms.
  const auto queued = call.age.elapsed();
  const auto click_delay = describe_click_delay(clicked_at, WallClock::now() - queued);
  auto plan = TRY(prepare_instance(launcher, id, launch, recent));
  if (!launch) return plan;

  launcher.process_host->log_launcher_line(
      id,
      fmt::format("Minecraft process started ({}{} ms queued, {} ms in native preparation and spawn).",
                  click_delay,
                  queued.count(),
                  (call.age.elapsed() - queued).count()));
  call.app.lifecycle->minimize_launcher_for_game(id, call.age);
  return plan;
}

}  // namespace

void add_prepare_command(Commands& commands) {
  commands.add(
      {.name = "prepare", .activity = "preparing Minecraft"}, keys("id", "launch", "recent", "clickedAt"), prepare);
}

}  // namespace velmor
