// The installed mods as the update feature sees them: each file with the release it came from, and the rule for which
// of them may change version at all. A mod that another pins by its exact release, or whose project is installed
// twice, stays as it is, since changing one copy would break the other or the mod that pins it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/install/plan.h"

namespace velmor {

struct ScannedMod {
  /// The manifest's release when it records one, else the one Modrinth knows for the bytes.
  Version release;
  /// For a mod with a recorded release: what Modrinth answered for the same bytes, if anything.
  std::optional<Version> identity;
  /// As on disk, ".disabled" included.
  std::string filename;
  /// Lower case.
  std::string sha512;
  bool in_pack = false;
  bool dependency = false;
  bool kept = false;
};

struct ModScan {
  /// In the order of the listing.
  std::vector<ScannedMod> mods;
  /// The files that no catalogue knows.
  std::vector<std::string> unmatched;
};

/// Reads every file of the listing of the mods folder, unless a receipt vouches for it.
Result<ModScan> scan_mods_for_update(const PlanningServices& services, const Instance& instance,
                                     const std::vector<ContentFileEntry>& files);

/// The mods that may change version, in list order.
std::vector<const ScannedMod*> collect_update_candidates(const std::vector<ScannedMod>& mods);

/// The mods that cannot change, each with the reason the player reads.
std::map<std::string, std::string> blocked_mods(const ModScan& scan, const std::vector<const ScannedMod*>& candidates);

const ScannedMod* find_candidate(const std::vector<const ScannedMod*>& candidates, std::string_view filename);

}  // namespace velmor
