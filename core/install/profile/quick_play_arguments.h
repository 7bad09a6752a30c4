// Quick Play as a profile offers it: game arguments that are switched on by features.
#pragma once

#include "game/quick_play.h"
#include "install/profile/metadata.h"

namespace velmor {

/// Whether the game can be started straight into a place of this kind.
bool supports_quick_play(const VersionProfile& profile, RecentPlay::Kind kind);

/// The expanded game arguments. A game that can log the places it joins is always asked to.
Result<std::vector<std::string>> add_quick_play_arguments(const VersionProfile& profile, const Platform& platform,
                                                          Placeholders placeholders,
                                                          const std::optional<RecentPlay>& destination);

}  // namespace velmor
