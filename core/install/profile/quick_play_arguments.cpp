/*
 * Reads from a profile's game arguments which Quick Play options it has, and expands those
 * arguments with the matching features switched on. `offers` is the test behind both public
 * functions, so what `supports_quick_play` reports is what `add_quick_play_arguments` accepts. The
 * features and placeholders have to be complete before the expansion, which comes last.
 */
#include "install/profile/quick_play_arguments.h"

#include <algorithm>

namespace velmor {
namespace {

using json::at;

/// A feature, and the name of both the option and the placeholder that it brings.
struct Switch {
  std::string feature;
  std::string name;
};

// Its placeholder is not filled here, so a profile that uses it needs the value among the caller's
// `placeholders`.
const Switch play_log{"has_quick_plays_support", "quickPlayPath"};

Switch switch_for(RecentPlay::Kind kind) {
  if (kind == RecentPlay::Singleplayer) return {"is_quick_play_singleplayer", "quickPlaySingleplayer"};
  return {"is_quick_play_multiplayer", "quickPlayMultiplayer"};
}

const json::Value& game_arguments(const VersionProfile& profile) { return at(at(profile, "arguments"), "game"); }

// The feature and the option must meet in one argument: a rule that allows the feature, and "--"
// with the name among the values. Conditions on the system are not looked at. A profile with a
// "minecraftArguments" line offers nothing.
bool offers(const VersionProfile& profile, const Switch& wanted) {
  const auto allows = [&](const json::Value& rule) {
    return json::as_text(at(rule, "action")) == "allow" &&
           json::as_boolean(at(at(rule, "features"), wanted.feature)) == true;
  };
  const auto is_option = [&](const json::Value& word) { return json::as_text(word) == "--" + wanted.name; };
  const auto brings_option = [&](const json::Value& argument) {
    return std::ranges::any_of(json::elements(at(argument, "rules")), allows) &&
           std::ranges::any_of(json::elements(at(argument, "value")), is_option);
  };
  return !at(profile, "minecraftArguments").is_string() &&
         std::ranges::any_of(json::elements(game_arguments(profile)), brings_option);
}

}  // namespace

bool supports_quick_play(const VersionProfile& profile, RecentPlay::Kind kind) {
  return offers(profile, play_log) && offers(profile, switch_for(kind));
}

Result<std::vector<std::string>> add_quick_play_arguments(const VersionProfile& profile, const Platform& platform,
                                                          Placeholders placeholders,
                                                          const std::optional<RecentPlay>& destination) {
  Features features;
  if (offers(profile, play_log)) features.insert(play_log.feature);
  if (destination) {
    if (!supports_quick_play(profile, destination->kind)) {
      return fail("This Minecraft version does not support this Quick Play destination");
    }
    // Checked before the target becomes a placeholder's value and so part of the game's command
    // line.
    if (!is_valid_quick_play_target(destination->kind, destination->target)) {
      return fail("Invalid Quick Play destination");
    }
    const auto [feature, name] = switch_for(destination->kind);
    features.insert(feature);
    placeholders[name] = destination->target;
  }
  return expand_version_arguments(game_arguments(profile), platform, placeholders, features);
}

}  // namespace velmor
