// The launcher's operations on playing: starting a prepared game, the places played last, and their servers.
#pragma once

#include "game/launch_plan.h"
#include "game/quick_play.h"
#include "launcher/launcher.h"

namespace velmor {

struct ServerStatus;

/// Starts the process, and follows the worlds and servers that the game joins for as long as it runs.
Result<> start_game(Launcher& launcher, const Instance& instance, const LaunchPlan& plan,
                    const PlayerCredentials& player);

/// Of all instances, newest first.
Result<std::vector<RecentPlay>> collect_recent_plays(Launcher& launcher);
Result<RecentPlay> resolve_recent_destination(Launcher& launcher, const Instance& instance, Uuid recent);

Result<ServerStatus> recent_server_status(Launcher& launcher, Uuid recent);

}  // namespace velmor
