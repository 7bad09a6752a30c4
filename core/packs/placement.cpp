#include "packs/placement.h"

#include <algorithm>
#include <mutex>
#include <variant>

#include "base/digest.h"
#include "base/text.h"
#include "base/workers.h"
#include "catalog/portable_path.h"
#include "catalog/version.h"
#include "content/removal/batch.h"
#include "content/store/downloads.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/managed_path.h"
#include "net/verification.h"

namespace velmor {
namespace {

/// One fetch at a time per worker; the store's six download slots bound the rest.
constexpr Workers pack_file_workers{download_slots, OnFailure::keep_going};

std::vector<std::string_view> components_of(std::string_view path) { return split(path, '/'); }

constexpr std::size_t override_readers = 8;
/// The least overrides for one more reader of the archive to pay for its opening.
constexpr std::size_t override_share = 64;

struct UnpackedOverride {
  std::string path;
  /// Through the store, or kept privately with the digest of what was written.
  std::variant<SharedFile, std::string> placed;
};

/// A system failure met on a file of the pack, named by its path in the pack; one that names the staging folder is
/// told as a temporary folder's.
template <class T>
Result<T> naming_pack_file(Result<T> step, const PlacementContext& context, std::string_view verb,
                           std::string_view path) {
  const auto* code = step ? nullptr : step.error().template cause<std::errc>();
  if (!code) return step;
  const auto sentence = fmt::format("Could not {} {} from the modpack", verb, in_quotes(path));
  const bool names_staging = step.error().text().contains(context.staging.native());
  return fail(names_staging ? told_for_temporary(step.error(), sentence) : step.error().wrapped_in(sentence));
}

/// Writes one override into the staging folder, hashing it as it goes. `made` is the folder that this reader made
/// last: neighbours in path order mostly share their folder, which is then made once. The store takes one import at a
/// time, as two overrides can bring the same object.
Result<UnpackedOverride> unpack_override(const PlacementContext& context, const ZipArchive& archive,
                                         const ZipEntry& entry, const std::string& path, std::mutex& importing,
                                         Path& made) {
  const auto target = TRY(pack_target_path(context.staging, path));
  if (auto folder = target.parent_path(); folder != made) {
    TRY(os::create_directories(folder));
    made = std::move(folder);
  }
  // The staging folder is the run's alone, and every override path in it is unique: no temporary name is needed.
  Hasher hasher(Algorithm::sha512);
  {
    auto file = TRY(os::File::create_new(target));
    const auto streamed = archive.stream(entry, [&](std::string_view block) {
      hasher.add(block);
      return file.write(block);
    });
    if (!streamed && streamed.error().cause<AnnouncedSizeMismatch>()) return fail("Override size mismatch");
    TRY(streamed);
    // The install flushes the staging folder whole before it commits; that flush then finds the bytes on their way.
    file.start_writing_back().ignore();
  }
  if (shared_kind_of_pack_path(path) == SharedKind::none) return UnpackedOverride{path, hasher.finish()};

  const std::scoped_lock lock(importing);
  const auto object = TRY(import_file_into_store(context.data_directory, target));
  TRY(os::remove_file(target));
  auto storage = TRY(link_or_copy_file(object, target));
  const auto name = TRY(shared_object_name(object));
  TRY(context.verified.verify_installed_content(target, Path(path), name));
  return UnpackedOverride{path, SharedFile{.path = path, .sha512 = name, .storage = std::move(storage)}};
}

/// The bytes of a store object at a pack path, shared or private by the path's kind.
Result<std::string> put_object(const PlacementContext& context, const Path& object, std::string_view path,
                               const Path& target, const std::string& sha512) {
  if (shared_kind_of_pack_path(path) == SharedKind::none) {
    TRY(os::create_directories(target.parent_path()));
    auto copy = TRY(copy_beside(object, target, Durability::unflushed));
    TRY(copy.publish_as_new(target));
    return std::string("private");
  }
  auto storage = TRY(link_or_copy_file(object, target));
  TRY(context.verified.verify_installed_content(target, Path(std::string(path)), sha512));
  return storage;
}

/// Override path and its entry in the archive's listing.
using Unpacking = std::vector<std::pair<std::string, const ZipEntry*>>;

/// Unpacks `unpacking` in its order on as many readers of the archive as pay for their opening, each on a run of
/// neighbours of its own. With `counted` each override counts as done once it is in place.
Result<std::vector<UnpackedOverride>> unpack_overrides(const PlacementContext& context, const ZipArchive& archive,
                                                       const Unpacking& unpacking, std::mutex& importing,
                                                       bool counted) {
  std::vector<std::optional<UnpackedOverride>> unpacked(unpacking.size());
  // A small file costs its creation more than its bytes, so the overrides unpack on several readers of the archive.
  const auto shares = std::min(override_readers, (unpacking.size() + override_share - 1) / override_share);
  TRY(fan_out({shares}, shares, [&](std::size_t share) -> Result<> {
    std::optional<ZipArchive> reopened;
    if (shares > 1) reopened = TRY(archive.reopen());
    const auto& reader = reopened ? *reopened : archive;
    Path made;
    const auto end = unpacking.size() * (share + 1) / shares;
    for (auto index = unpacking.size() * share / shares; index < end; ++index) {
      if (context.progress.is_pause_requested()) return paused();
      const auto& [path, entry] = unpacking[index];
      unpacked[index] = TRY(naming_pack_file(
          unpack_override(context, reader, *entry, path, importing, made), context, "unpack", entry->name));
      if (counted) context.progress.finish_file(path, 0);
    }
    return {};
  }));
  std::vector<UnpackedOverride> done;
  done.reserve(unpacked.size());
  for (auto& one : unpacked) done.push_back(std::move(*one));
  return done;
}

}  // namespace

SharedKind shared_kind_of_pack_path(std::string_view path) {
  if (path.starts_with("mods/") && path.size() > 5 && path.ends_with(".jar")) return SharedKind::mods;
  const auto parts = components_of(path);
  if (parts.size() == 2 && parts[0] == "resourcepacks" && has_content_extension(ContentKind::resourcepack, parts[1])) {
    return SharedKind::resourcepacks;
  }
  return SharedKind::none;
}

Result<Path> pack_target_path(const Path& root, std::string_view path) {
  TRY(check_pack_path(path));
  return resolve_managed_path(root, path);
}

Result<> check_pack_path(std::string_view path) {
  const auto parts = components_of(path);
  for (const auto part : parts) {
    if (to_ascii_lower(part).starts_with(".velmor")) return fail("Modpack cannot overwrite launcher metadata");
  }
  // Where removed content waits with its receipts, which every start reads and acts on.
  const auto is_content_folder_name = [&](std::string_view name) {
    return std::ranges::any_of(content_kinds,
                               [&](ContentKind kind) { return folder_name(kind) == to_ascii_lower(name); });
  };
  if (parts.size() >= 2 && is_content_folder_name(parts[0]) && to_ascii_lower(parts[1]) == removed_folder_name) {
    return fail("Modpack cannot overwrite launcher metadata");
  }
  return check_portable_path(path);
}

ByteProgress pack_file_progress(PackInstallProgress& progress, const PackFile& file) {
  return [&progress, &file](std::uint64_t received) -> Result<> {
    progress.report_file_bytes(file.path, std::min(received, file.file_size));
    if (progress.is_pause_requested()) return paused();
    return {};
  };
}

Result<SharedFile> fetch_modrinth_pack_file(const PlacementContext& context, const PackFile& file) {
  const auto& sha512 = file.hashes.at("sha512");
  const auto progress = pack_file_progress(context.progress, file);
  const auto object = TRY(context.downloads
                              .fetch_verified_object({.urls = file.downloads,
                                                      .sha512 = to_ascii_lower(sha512),
                                                      .size = file.file_size,
                                                      .size_rule = SizeRule::announced,
                                                      .durability = Durability::unflushed},
                                                     {.progress = progress, .stop = context.progress.stop_token()})
                              .context("Installing {}", in_quotes(file.path)));
  if (shared_kind_of_pack_path(file.path) == SharedKind::mods) {
    for (const auto& url : file.downloads) {
      if (const auto source = modrinth_source_from_url(url)) {
        TRY(save_mod_source(context.data_directory, to_ascii_lower(sha512), *source, Durability::unflushed)
                .context("Installing {}", in_quotes(file.path)));
        break;
      }
    }
  }
  return place_pack_object(context, file, object);
}

Result<SharedFile> place_pack_object(const PlacementContext& context, const PackFile& file, const Path& object,
                                     std::optional<Version> release) {
  const auto name = TRY(shared_object_name(object));
  const auto target = TRY(pack_target_path(context.staging, file.path));
  auto storage =
      TRY(naming_pack_file(put_object(context, object, file.path, target, name), context, "install", file.path));
  const auto size = TRY(os::file_info(object)).size;
  TRY(context.progress.adjust_total(file.file_size, size));
  context.progress.finish_file(file.path, size);
  return SharedFile{.path = file.path, .sha512 = name, .storage = std::move(storage), .version = std::move(release)};
}

Result<PlacedFiles> place_pack_files(const PlacementContext& context, const std::vector<PackFile>& planned,
                                     const PlaceFile& place, const OverrideEntries& overrides,
                                     const ZipArchive& archive) {
  const auto listed = TRY(archive.entries());
  // The overrides kept privately touch only the staging folder, so they are unpacked while the files download; those
  // that go into the store wait until every file is in place, so that an install whose files fail imports none.
  Unpacking beside;
  Unpacking after;
  for (const auto& [path, entry] : overrides) {
    (shared_kind_of_pack_path(path) == SharedKind::none ? beside : after).emplace_back(path, &listed.at(entry));
  }

  Guarded<std::vector<SharedFile>> finished;
  Result<> fetched;
  Result<std::vector<UnpackedOverride>> unpacked_beside = std::vector<UnpackedOverride>{};
  std::mutex importing;
  TRY(fan_out({2}, 2, [&](std::size_t part) -> Result<> {
    if (part == 1) {
      unpacked_beside = unpack_overrides(context, archive, beside, importing, false);
      return {};
    }
    fetched = fan_out(pack_file_workers, planned.size(), [&](std::size_t index) -> Result<> {
      if (context.progress.is_pause_requested()) return paused();
      auto entry = TRY(place(context, planned[index]));
      finished.lock()->push_back(std::move(entry));
      return {};
    });
    return {};
  }));
  if (context.progress.is_pause_requested()) return paused();
  TRY(fetched);

  PlacedFiles result{std::move(*finished.lock()), {}};
  if (overrides.empty()) return result;
  context.progress.enter_overrides_stage(overrides.size());
  for (auto& done : TRY(std::move(unpacked_beside))) {
    context.progress.finish_file(done.path, 0);
    result.private_digests.emplace(std::move(done.path), std::get<std::string>(std::move(done.placed)));
  }
  for (auto& done : TRY(unpack_overrides(context, archive, after, importing, true))) {
    if (auto* shared = std::get_if<SharedFile>(&done.placed)) {
      result.entries.push_back(std::move(*shared));
    } else {
      result.private_digests.emplace(std::move(done.path), std::get<std::string>(std::move(done.placed)));
    }
  }
  return result;
}

Result<Path> fetch_pack_archive(ContentDownloads& downloads, const Artifact& artifact, PackInstallProgress* progress) {
  const auto sha512 = artifact.hashes.find("sha512");
  if (sha512 == artifact.hashes.end()) return fail("Missing pack checksum");
  DownloadWatcher watcher;
  if (progress) {
    watcher.stop = progress->stop_token();
    watcher.progress = [progress](std::uint64_t received) -> Result<> {
      progress->report_file_bytes("", received);
      if (progress->is_pause_requested()) return paused();
      return {};
    };
  }
  return downloads.fetch_verified_object(
      {.urls = {artifact.url}, .sha512 = to_ascii_lower(sha512->second), .size = artifact.size}, watcher);
}

}  // namespace velmor
