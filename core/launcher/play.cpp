#include "launcher/play.h"

#include <algorithm>
#include <utility>

#include "base/wake_signal.h"
#include "game/process_host.h"
#include "game/recent_plays.h"
#include "game/servers/server_statuses.h"
#include "launcher/instances.h"

namespace velmor {
namespace {

/// Looks once more after the game's end, for a join in its last second.
void monitor_recent_plays(std::stop_token stop, Launcher& launcher, Uuid id) {
  for (bool goes_on = true; goes_on;) {
    goes_on = sleep_unless_stopped(1s, stop) && launcher.process_host->is_instance_running(id);
    collect_recent_plays(launcher).ignore();
  }
}

Result<std::optional<RecentPlay>> find_recent_play(Launcher& launcher, Uuid recent) {
  const auto plays = TRY(collect_recent_plays(launcher));
  const auto found = std::ranges::find(plays, recent, &RecentPlay::id);
  return found == plays.end() ? std::nullopt : std::optional(*found);
}

}  // namespace

Result<> start_game(Launcher& launcher, const Instance& instance, const LaunchPlan& plan,
                    const PlayerCredentials& player) {
  TRY(launcher.process_host->start_game_process(instance.id, plan, player, playing_pack_of(instance)));
  if (has_quick_play_path_argument(plan.args)) {
    // The last game's monitor takes its last look, and saves what it finds, in its own time rather than the launch's:
    // only the one before it, stopped a whole game ago, is waited for.
    const auto monitors = launcher.recent_play_monitors.lock();
    monitors->latest.request_stop();
    monitors->previous =
        std::exchange(monitors->latest, std::jthread(monitor_recent_plays, std::ref(launcher), instance.id));
  }
  return {};
}

Result<std::vector<RecentPlay>> collect_recent_plays(Launcher& launcher) {
  const auto recent_plays = launcher.recent_plays->lock();
  return recent_plays->list_recent_plays(list_instances(launcher));
}

Result<RecentPlay> resolve_recent_destination(Launcher& launcher, const Instance& instance, Uuid recent) {
  const auto play = TRY(find_recent_play(launcher, recent));
  if (!play || play->instance_id != instance.id || play->game_version != instance.game_version) {
    return fail("This recent destination no longer belongs to the selected instance/version");
  }
  return *play;
}

Result<ServerStatus> recent_server_status(Launcher& launcher, Uuid recent) {
  const auto play = TRY(find_recent_play(launcher, recent));
  if (!play || play->kind != RecentPlay::Multiplayer) return fail("Recent server no longer exists");
  const auto address = TRY(parse_server_address(play->target));
  const auto protocol = read_protocol_version(launcher.data_directory, play->game_version);
  return launcher.server_statuses->status_of(address, protocol);
}

}  // namespace velmor
