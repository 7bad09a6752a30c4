// Asking the catalogues about the mods that may change: which newer release each could take, and every release that
// could replace one of them. Only reads; a catalogue that cannot be reached costs the answers it holds and no more.
#pragma once

#include "catalog/mod_update.h"
#include "catalog/version_source.h"
#include "content/updates/scan.h"

namespace velmor {

/// The catalogue of each release. One that could not be opened stands as its failure.
struct UpdateSources {
  const VersionSource& modrinth;
  Result<const VersionSource*> curseforge;

  Result<const VersionSource*> of(const Version& release) const;
};

struct ModUpdateCheck {
  /// By file name.
  std::vector<ModUpdate> updates;
  std::map<std::string, std::string> blocked;
  /// Some catalogue could not be asked, so some mods are missing from `updates`.
  bool incomplete = false;
};

struct ModVersions {
  Version installed;
  /// As the catalogue lists them.
  std::vector<Version> versions;
  std::optional<std::string> recommended;
};

VELMOR_JSON_CODEC(ModUpdateCheck);
VELMOR_JSON_CODEC(ModVersions);

/// Asks about four mods at a time.
Result<ModUpdateCheck> check_mod_updates(const ModScan& scan, const UpdateSources& sources,
                                         std::string_view game_version, std::string_view loader);

Result<ModVersions> list_mod_versions(const ModScan& scan, std::string_view filename, const UpdateSources& sources,
                                      std::string_view game_version, std::string_view loader);

}  // namespace velmor
