// Which newer release of an installed mod is offered as its update. A player on a stable release is never led to a
// beta, though they may pick one.
#pragma once

#include "catalog/version.h"

namespace velmor {

struct VersionChoice {
  std::string id;
  std::string label;
  std::string version_type;
};

struct ModUpdate {
  std::string filename;
  // The ids of the installed release and of the offered one, then their version numbers.
  std::string from;
  std::string to;
  std::string current;
  std::string available;
  /// Every release that may replace the installed one, newest first.
  std::vector<VersionChoice> versions;
};

VELMOR_JSON_CODEC(VersionChoice);
VELMOR_JSON_CODEC(ModUpdate);

VersionChoice to_version_choice(const Version& release);

/// Whether `candidate` can take the place of `installed`, be it newer or older.
bool is_update_candidate_version(const Version& installed, const Version& candidate, std::string_view game_version,
                                 std::string_view loader);

/// Whether `candidate` is later than `installed`, and no less stable, as well as a candidate.
bool is_newer_compatible_version(const Version& installed, const Version& candidate, std::string_view game_version,
                                 std::string_view loader);

std::optional<ModUpdate> choose_mod_update(std::string_view filename, const Version& installed,
                                           const std::vector<Version>& listed, std::string_view game_version,
                                           std::string_view loader);

}  // namespace velmor
