// CurseForge packs name their files only by project and file id. Resolving one asks the catalogue for those records,
// checks that they fit together, and gives every file its place, so that the pack can be staged in the Modrinth
// shape like any other.
#pragma once

#include "catalog/curseforge/client.h"
#include "packs/staging.h"

namespace velmor {

struct ResolvedCurseForgePack {
  Index index;
  /// The manifest's `overrides` with one "/" after it.
  std::string overrides_prefix;
  std::optional<std::uint32_t> recommended_memory_mb;
  PackArchive archive;
  std::map<std::uint64_t, curseforge::Mod> projects;
  std::map<std::string, curseforge::File> files_by_path;
};

/// Takes the required entries and the chosen optional ones, whose ids are file ids in decimal.
Result<ResolvedCurseForgePack> read_curseforge_pack(const CurseForgeClient& client, const Path& archive,
                                                    const OptionalFiles& selection);

Result<std::vector<OptionalPackFile>> preview_curseforge_pack(const CurseForgeClient& client, const Path& archive);

/// Whether files that the catalogue does not hand out are waited for, and where they arrive.
struct ManualDownloads {
  bool allowed = false;
  std::optional<Path> folder;
};

Result<StagedPack> stage_resolved_curseforge_pack(const CurseForgeClient& client, ContentDownloads& downloads,
                                                  const Path& data_directory, ResolvedCurseForgePack resolved,
                                                  PackInstallProgress& progress, const ManualDownloads& manual = {});

}  // namespace velmor
