// The game's command line. The account's values stay placeholders until the process starts.
#pragma once

#include "game/quick_play.h"
#include "install/assets.h"

namespace velmor {

/// Where an installation put things.
struct InstalledGame {
  Path cache;
  Java java;
  /// With the loader's merged in.
  VersionProfile profile;
  /// The client jar comes last.
  std::vector<Path> class_path;
  Path natives;
  Assets assets;
};

struct LaunchArguments {
  std::vector<std::string> args;
  std::string main_class;
};

/// Also fetches the logging configuration that an argument names.
Result<LaunchArguments> build_launch_arguments(const NetClient& client, const Instance& instance,
                                               const InstalledGame& game, const std::optional<RecentPlay>& destination);

}  // namespace velmor
