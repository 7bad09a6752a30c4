// Staging: a read pack becomes a complete instance directory that nobody can see yet, beside the library or beside
// the instance it will replace. Every path, duplicate and file-or-folder clash is refused before a byte is fetched,
// and a staging folder that is not committed is deleted with its owner.
#pragma once

#include <set>

#include "files/atomic_write.h"
#include "packs/manual_wait.h"
#include "packs/placement.h"

namespace velmor {

/// Which of a pack's optional files the player chose.
struct OptionalFiles {
  bool all = true;
  /// Pack paths, or CurseForge file ids; read only when `all` is false.
  std::set<std::string> chosen;

  static OptionalFiles none() { return {false, {}}; }
  bool takes(const std::string& id) const { return all || chosen.contains(id); }
};

/// true, false, or the ids of the chosen files.
VELMOR_JSON_CODEC(OptionalFiles);

struct StagedPack {
  Instance profile;
  std::optional<std::uint32_t> recommended_memory_mb;
  TemporaryDirectory staging_dir;
  std::shared_ptr<VerifiedFiles> verified;
};

/// Puts the staged files and the store objects that they came from on disk.
Result<> flush_staged_pack(const Path& data_directory, const Path& staging);
/// A system failure told of a file in the staging folder, told instead of the folder `parent` that it is in. Any other
/// failure as it is.
CoreError told_outside_staging(const CoreError& error, const Path& staging, const Path& parent);

inline constexpr std::string_view pack_files_name = ".velmor-pack-files.json";
inline constexpr std::string_view pack_revision_name = ".velmor-pack-revision";
/// Deletes the folder of a new pack instance whose record was never stored. It is first moved aside under a staging
/// name of the install, so that a kill on the way leaves what every start deletes, not half an instance.
Result<> remove_unstored_pack_folder(const Path& folder, Uuid id);

/// Checks a Modrinth index's files and stages it with "overrides/" and then "client-overrides/".
Result<StagedPack> install_modrinth_pack_files(ContentDownloads& downloads, const Path& data_directory,
                                               const Path& archive_path, const OptionalFiles& selection,
                                               PackInstallProgress& progress);

/// The files that await the player, and the planned files they hold back until they are in the store.
struct ManualDeferral {
  std::vector<ManualFileRequest> requests;
  std::vector<PackFile> deferred;
};

struct PackToStage {
  const ZipArchive& archive;
  const Index& index;
  const OptionalFiles& selection;
  /// Each ends with "/"; a later one wins over an earlier one for the same path.
  std::vector<std::string> override_prefixes;
  PlaceFile place;
  /// Takes the files that await a manual download out of the planned ones.
  std::function<Result<ManualDeferral>(std::vector<PackFile>& planned)> manual = {};
  std::optional<Path> download_folder = {};
};

Result<StagedPack> stage_pack(ContentDownloads& downloads, const Path& data_directory, const PackToStage& pack,
                              PackInstallProgress& progress);

}  // namespace velmor
