// A prepared launch. It names the account only by placeholders, which are filled at the moment the process starts, so
// that a plan can be stored and shown without a token in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/json.h"

namespace velmor {

struct Platform {
  std::string os;
  std::string arch;
  std::string version;

  bool operator==(const Platform&) const = default;
};

struct Java {
  /// Of the executable.
  Path path;
  std::uint32_t major = 0;
  Platform platform;

  bool operator==(const Java&) const = default;
};

struct LaunchPlan {
  Java java;
  Path directory;
  /// Everything after the executable: the JVM's options, the main class, the game's arguments.
  std::vector<std::string> args;
  std::string game_version;
  std::string main_class;
};

VELMOR_JSON_CODEC(Platform);
VELMOR_JSON_CODEC(Java);
VELMOR_JSON_CODEC(LaunchPlan);

/// What the game is told of the account that plays.
struct PlayerCredentials {
  Uuid id;
  std::string name;
  std::string access_token;
};

/// What stands between "${" and "}" for each of the account's values.
std::vector<std::string_view> account_placeholder_names();

/// With "<account>" in place of every account placeholder.
LaunchPlan mask_account_placeholders(LaunchPlan plan);

/// The arguments as the game receives them. Refuses a plan that holds any other placeholder.
Result<std::vector<std::string>> fill_account_placeholders(const LaunchPlan& plan, const PlayerCredentials& player);

bool has_quick_play_path_argument(const std::vector<std::string>& args);

}  // namespace velmor
