// Putting the files of a pack into a staging folder: downloads through the shared store on six workers, then the
// archive's overrides one by one. Mods and resource packs are shared with the store by hard link where the file
// system allows; everything else becomes a private copy, since the player may edit it.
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

/// Every planned file is tried even when some fail, unless a pause stops the workers; the overrides follow only
/// when all files are in place.
Result<PlacedFiles> place_pack_files(const PlacementContext& context, const std::vector<PackFile>& planned,
                                     const PlaceFile& place, const OverrideEntries& overrides,
                                     const ZipArchive& archive);

/// Brings a Modrinth pack archive into the store, proven by its SHA-512 and its exact size. The progress counts it
/// under the empty name, and a pause stops the download.
Result<Path> fetch_pack_archive(ContentDownloads& downloads, const Artifact& artifact,
                                PackInstallProgress* progress = nullptr);

}  // namespace velmor
