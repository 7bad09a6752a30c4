// Putting the files of a pack into a staging folder: downloads through the shared store on six workers, and beside
// them the archive's overrides on readers of their own. Mods and resource packs are shared with the store by hard link
// where the file system allows; everything else becomes a private copy, since the player may edit it.
#pragma once

#include <functional>
#include <map>

#include "catalog/version.h"
#include "content/manifest.h"
#include "content/store/downloads.h"
#include "packs/pack_index.h"
#include "packs/progress.h"

namespace velmor {

class ContentDownloads;
class VerifiedFiles;

enum class SharedKind { mods, resourcepacks, none };

SharedKind shared_kind_of_pack_path(std::string_view path);

/// Refuses a ".velmor" component in any letter case at any depth, then the portable-path rules.
Result<Path> pack_target_path(const Path& root, std::string_view path);
/// The checks of `pack_target_path` that the path's text decides alone: for a folder found free of links that holds
/// nothing yet, where no link can stand below it.
Result<> check_pack_path(std::string_view path);

struct PlacementContext {
  ContentDownloads& downloads;
  const Path& data_directory;
  const Path& staging;
  VerifiedFiles& verified;
  PackInstallProgress& progress;
};

/// Reports a pack file's download, never above its announced size, and ends it when the install is paused.
ByteProgress pack_file_progress(PackInstallProgress& progress, const PackFile& file);

/// Fetches one pack file into the store by its SHA-512 and places it in the staging folder. Nothing is flushed:
/// the install flushes the store and the staging folder once, before it commits.
Result<SharedFile> fetch_modrinth_pack_file(const PlacementContext& context, const PackFile& file);

/// Puts a store object at the file's pack path, checks it and counts it as done.
Result<SharedFile> place_pack_object(const PlacementContext& context, const PackFile& file, const Path& object,
                                     std::optional<Version> release = std::nullopt);

using PlaceFile = std::function<Result<SharedFile>(const PlacementContext&, const PackFile&)>;

/// Override path as written → index of its archive entry.
using OverrideEntries = std::map<std::string, std::uint64_t>;

struct PlacedFiles {
  /// Of the planned files in the order they finished, then of the overrides that went through the store.
  std::vector<SharedFile> entries;
  /// Of the overrides kept privately, hashed as they were written.
  std::map<std::string, std::string> private_digests;
};

/// Every planned file is tried even when some fail, unless a pause stops the workers. The overrides kept privately
/// are unpacked beside the downloads, but count as done, and fail the install, only once all files are in place; the
/// overrides that go into the store follow then.
Result<PlacedFiles> place_pack_files(const PlacementContext& context, const std::vector<PackFile>& planned,
                                     const PlaceFile& place, const OverrideEntries& overrides,
                                     const ZipArchive& archive);

/// Brings a Modrinth pack archive into the store, proven by its SHA-512 and its exact size. The progress counts it
/// under the empty name, and a pause stops the download.
Result<Path> fetch_pack_archive(ContentDownloads& downloads, const Artifact& artifact,
                                PackInstallProgress* progress = nullptr);

}  // namespace velmor
