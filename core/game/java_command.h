// How a JVM is started. Every user of the machine can read a command line, and the game's holds the access token.
#pragma once

#include "game/launch_plan.h"
#include "os/process.h"

namespace velmor {

/// Without the environment variables by which options could reach the JVM behind the launcher's back, and without the
/// launcher's own.
os::Command java_command(Path executable, std::vector<std::string> arguments);

/// Passes the arguments in a private file where the runtime can read one, which is from Java 9 on.
Result<os::Command> game_command(const LaunchPlan& plan, const PlayerCredentials& player);

}  // namespace velmor
