// What a chosen set of updates installs: the chosen releases, fetched again and checked against the installed mods,
// and the releases they require that are not installed yet. The player reviews that list before anything is applied,
// and the application plans again and compares, so that it installs nothing the player has not seen.
#pragma once

#include "catalog/version_source.h"
#include "content/updates/scan.h"

namespace velmor {

struct Selection {
  /// As the check named the installed file.
  std::string filename;
  /// The release the file is expected to be.
  std::string from;
  std::string to;
};

VELMOR_JSON_CODEC(Selection);

/// Whether the plan needs the CurseForge catalogue.
bool selects_curseforge_release(const std::vector<Selection>& selections);

/// Modrinth's releases first, then CurseForge's. `curseforge` may be null when no selection asks for its releases.
Result<std::vector<Version>> plan_mod_updates(const VersionSource& modrinth, const VersionSource* curseforge,
                                              const Instance& instance, const std::vector<ScannedMod>& mods,
                                              const std::vector<Selection>& selections);

/// The planned releases that no selection chose, in plan order.
std::vector<PlannedVersion> planned_dependencies(const std::vector<Version>& plan,
                                                 const std::vector<Selection>& selections);

/// The CurseForge files of the plan that have no download address.
Result<std::vector<std::uint64_t>> manual_curseforge_file_ids(const std::vector<Version>& plan);

}  // namespace velmor
