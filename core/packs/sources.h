// Pack sources: a Modrinth version, a CurseForge file or an archive on disk, each fetched and read into a staged
// instance. The catalogue clients are made here from the launcher's network, so that the launcher only looks up,
// locks and calls.
#pragma once

#include <stop_token>

#include "net/net_client.h"
#include "packs/curseforge_pack.h"
#include "packs/journal.h"

namespace velmor {

/// What staging or previewing a pack needs of the launcher.
struct PackServices {
  const NetClient& net;
  ContentDownloads& downloads;
  const Path& data_directory;
  /// Ends the catalogue's requests when the launcher closes.
  std::stop_token closing;
};

/// One staging of one source: its progress, the player's optional files and how manual downloads are awaited.
struct PackStaging {
  PackInstallProgress& progress;
  OptionalFiles selection;
  ManualDownloads manual = {};
};

/// Fetches and stages `source`, stopping with a pause whenever the progress asks for one.
Result<StagedPack> stage_pack_source(const PackServices& services, const PackStaging& run, const PackSource& source);

struct PackPreview {
  std::vector<OptionalPackFile> files;
  std::vector<ManualFile> missing;
};
VELMOR_JSON_CODEC(PackPreview);

/// Lists a pack's optional files, from exactly one of a catalogue `version` and an `archive` on disk. A CurseForge
/// pack with files that only the website hands out lists those instead.
Result<PackPreview> preview_pack_files(const PackServices& services, const std::optional<std::string>& version,
                                       const std::optional<Path>& archive, bool curseforge);

}  // namespace velmor
