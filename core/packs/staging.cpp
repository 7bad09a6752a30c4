/*
 * Turns a pack that has been read into a staged instance folder, with the records that a later
 * version change compares against. Planning comes first: the index and then the archive's
 * overrides add their paths to one shared PackPaths, which refuses duplicates and clashes before
 * anything is placed. Placing then fills the folder, and the digests, the content manifest and the
 * owner marker are written from what was placed. Those records are left unflushed, so
 * flush_staged_pack has to run before the folder is relied on after a crash.
 */
#include "packs/staging.h"

#include "base/text.h"
#include "catalog/portable_path.h"
#include "content/pack_base.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "files/managed_path.h"
#include "instances/ownership.h"
#include "instances/validation.h"
#include "net/verification.h"
#include "packs/journal.h"

namespace velmor {

void json::Codec<OptionalFiles>::read(Reader& in, OptionalFiles& value) {
  if (in.peek() == Kind::boolean) {
    // The boolean form also empties `chosen`, so false means that no optional file is taken.
    value = {in.read_boolean(), {}};
    return;
  }
  // A value of neither form is refused as a whole, not for the first element that is no text.
  Reader scout = in;
  // `scout` is a copy, so a failed attempt leaves `in` where it was and the failure is reported
  // from the start of the value.
  value.all = false;
  json::read(scout, value.chosen);
  if (scout.failed()) return in.fail("data did not match any variant of untagged enum OptionalFiles");
  in = std::move(scout);
}

// A choice of nothing is written as an empty list, not as false; both read back as the same
// selection.
void json::Codec<OptionalFiles>::write(Writer& out, const OptionalFiles& value) {
  if (value.all) return out.boolean(true);
  json::write(out, value.chosen);
}

namespace {

enum class Client { taken, skipped };

// Decides from the file's client requirement whether it belongs in the instance. The selection
// matters only for "optional" files, and is asked by pack path.
Result<Client> client_rule(const PackFile& file, const OptionalFiles& selection) {
  const auto requirement = pack_file_client_requirement(file);
  if (requirement == "required") return Client::taken;
  if (requirement == "optional") return selection.takes(file.path) ? Client::taken : Client::skipped;
  if (requirement == "unsupported") return Client::skipped;
  return fail("Unknown modpack client environment");
}

/// What the pack's paths must satisfy together, kept by path key (Unicode lower case).
struct PackPaths {
  // From the key to the path as the pack writes it. Index files and overrides share this map,
  // which is how a clash between the two is found.
  std::map<std::string, std::string> all;
  OverrideEntries overrides;
};

Result<std::vector<PackFile>> plan_pack_files(const Index& index, const OptionalFiles& selection, PackPaths& paths) {
  std::vector<PackFile> planned;
  for (const auto& file : index.files) {
    // Also for a file that is skipped: a pack that names launcher metadata is refused as a whole.
    TRY(check_pack_path(file.path));
    if (TRY(client_rule(file, selection)) == Client::skipped) continue;
    // "Mods/A.jar" and "mods/a.jar" have the same key, so the second is refused: on a file system
    // that ignores case they would be one file. Skipped files never get here and reserve no name.
    if (!paths.all.emplace(to_lower(file.path), file.path).second) {
      return fail("Duplicate or case-conflicting modpack path");
    }
    planned.push_back(file);
  }
  return planned;
}

// Must run after plan_pack_files, since it compares each override with the paths already planned.
// The size limit covers all prefixes together, so an entry that a later prefix replaces still
// counts.
Result<> scan_overrides(const std::vector<ZipEntry>& entries, const std::vector<std::string>& prefixes,
                        PackPaths& paths) {
  std::uint64_t total = 0;
  for (const auto& prefix : prefixes) {
    // Fresh for each prefix: a path may come once under each prefix, but not twice under the same
    // one.
    std::set<std::string> keys;
    for (const auto& entry : entries) {
      if (!entry.name.starts_with(prefix)) continue;
      if (entry.type == os::FileType::link) return fail("Archive symlinks are not supported");
      if (entry.type == os::FileType::directory) continue;
      const auto path = entry.name.substr(prefix.size());
      TRY(check_pack_path(path));
      // Compared by subtraction because `total + entry.size` could wrap around to a small number
      // and pass the limit below.
      if (entry.size > std::numeric_limits<std::uint64_t>::max() - total) return fail("Archive size overflow");
      total += entry.size;
      if (total > 2ull * 1024 * 1024 * 1024) return fail("Modpack overrides exceed 2 GiB");
      auto key = to_lower(path);
      if (!keys.insert(key).second) return fail("Duplicate override path");
      // emplace keeps an entry that is already there. An override "mods/a.jar" may therefore stand
      // in for a planned "mods/a.jar", while "mods/A.jar" finds the other spelling and is refused.
      const auto [known, inserted] = paths.all.emplace(std::move(key), path);
      if (!inserted && known->second != path) return fail("Case-conflicting override paths");
      paths.overrides.insert_or_assign(path, entry.index);
    }
  }
  return {};
}

Result<> refuse_file_folder_clash(const PackPaths& paths) {
  for (const auto& [key, written] : paths.all) {
    // Walks up the parents: for "config/a/b.txt" it looks for "config/a" and then "config" among
    // the files. The test for zero keeps `slash - 1` from wrapping around.
    for (auto slash = key.rfind('/'); slash != std::string::npos && slash > 0; slash = key.rfind('/', slash - 1)) {
      if (paths.all.contains(key.substr(0, slash))) return fail("Conflicting file and directory in pack");
    }
  }
  return {};
}

std::set<std::string> pack_base_of(const PackPaths& paths) {
  std::set<std::string> base;
  for (const auto& [key, written] : paths.all) {
    if (const auto name = content_name_from_path(key)) base.insert(*name);
  }
  return base;
}

Result<Instance> staged_profile(const Path& data_directory, const Index& index, Uuid id) {
  const auto game = TRY(loader_from_pack_dependencies(index.dependencies));
  auto profile = new_instance(index.name, data_directory / "games" / id.text());
  profile.id = id;
  profile.game_version = game.game_version;
  profile.loader = game.loader;
  profile.pack = PackOrigin{.name = index.name, .version = index.version_id};
  TRY(validate_instance(profile));
  return profile;
}

/// Fills the staging folder `root` with the pack's files and its records.
Result<std::shared_ptr<VerifiedFiles>> fill_staging(ContentDownloads& downloads, const Path& data_directory,
                                                    const PackToStage& pack, PackInstallProgress& progress,
                                                    const Path& root) {
  // The staging folder is new and empty: once it is known to be free of links, the text of each path decides.
  TRY(reject_symlinked_path(root));
  PackPaths paths;
  auto planned = TRY(plan_pack_files(pack.index, pack.selection, paths));
  const auto entries = TRY(pack.archive.entries());
  TRY(scan_overrides(entries, pack.override_prefixes, paths));
  TRY(refuse_file_folder_clash(paths));
  // Nothing in the staging folder is flushed on its own: the install flushes it whole before it commits.
  TRY(write_json_file(root / pack_base_name, pack_base_of(paths), json::Style::compact, Durability::unflushed));

  // An override wins over a download of the same path. Exact comparison is enough, as
  // scan_overrides has refused spellings that differ only in case. Doing this before `pack.manual`
  // also keeps the player from being asked for a file that would be replaced.
  std::erase_if(planned, [&](const PackFile& file) { return paths.overrides.contains(file.path); });
  std::uint64_t total = 0;
  for (const auto& file : planned) {
    if (file.file_size > std::numeric_limits<std::uint64_t>::max() - total) return fail("Pack download size overflow");
    total += file.file_size;
  }
  // Each path is now either planned or an override, so the sum counts every file once; the bytes
  // cover the downloads alone. It is taken before `pack.manual` removes files from `planned`, so
  // deferred files are included.
  progress.begin_transfer("Installing pack files", planned.size() + paths.overrides.size(), total);

  auto verified = std::make_shared<VerifiedFiles>();
  const PlacementContext context{downloads, data_directory, root, *verified, progress};
  ManualDeferral deferral;
  if (pack.manual) deferral = TRY(pack.manual(planned));
  PlacedFiles placement;
  // The callback hands its result out through `placement`, which is read only after the wait has
  // succeeded. Only `requests` is moved away; `deferred` is still needed below.
  TRY(wait_for_manual_downloads(
      std::move(deferral.requests), data_directory, pack.download_folder, progress, [&]() -> Result<> {
        placement = TRY(place_pack_files(context, planned, pack.place, paths.overrides, pack.archive));
        return {};
      }));
  auto& [placed, digests] = placement;
  if (!deferral.deferred.empty()) {
    progress.set_stage(PackPhase::files, "Placing verified downloads");
    for (const auto& file : deferral.deferred) {
      if (progress.is_pause_requested()) return paused();
      auto entry = TRY(pack.place(context, file));
      placed.push_back(std::move(entry));
    }
  }

  for (const auto& entry : placed) digests.emplace(entry.path, entry.sha512);
  // Hashes whatever has no digest yet, so that the record names every path of the pack.
  // apply_pack_files recognises an untouched pack file by this digest; a path left out would be
  // taken for the player's own.
  for (const auto& [key, written] : paths.all) {
    if (digests.contains(written)) continue;
    auto digest = TRY(hash_file_sha512(root / written));
    digests.emplace(written, std::move(digest));
  }
  TRY(write_json_file(root / pack_files_name, digests, json::Style::compact, Durability::unflushed));

  // Private entries stay out of the content manifest, but may go only now, after their digests
  // have been recorded above.
  std::erase_if(placed, [](const SharedFile& entry) { return entry.storage == "private"; });
  const auto manifest = TRY(content_manifest_json(placed));
  TRY(write_file_atomically(root / content_manifest_name, manifest, Durability::unflushed));
  TRY(write_owner_marker(root, progress.id(), Durability::unflushed));
  return verified;
}

}  // namespace

Result<StagedPack> stage_pack(ContentDownloads& downloads, const Path& data_directory, const PackToStage& pack,
                              PackInstallProgress& progress) {
  // The cheap checks and the profile come before any folder is created, so a pack refused here
  // leaves nothing behind.
  if (pack.archive.size() > max_pack_archive_entries) return fail("Modpack archive has too many entries");
  TRY(check_modrinth_index(pack.index));
  auto profile = TRY(staged_profile(data_directory, pack.index, progress.id()));

  const auto games = TRY(resolve_managed_path(data_directory, "games"));
  TRY(os::create_directories(games).context("Could not create the folder {}", games));
  const auto parent = progress.staging_parent.value_or(games);
  auto staging = TRY(TemporaryDirectory::inside(parent, pack_staging_prefix(progress.id()), pack_staging_suffix)
                         .context("Could not unpack the modpack into {}", parent));
  const auto& root = staging.path();
  // With a parent chosen by the install, the folder's name is noted in the install's journal
  // before it is filled.
  if (progress.staging_parent) {
    const auto journal = TRY(pack_install_dir(data_directory, progress.id()));
    TRY(write_json_file(journal / pack_staging_file, to_valid_utf8(root.filename().native()), json::Style::compact));
  }

  auto verified = fill_staging(downloads, data_directory, pack, progress, root);
  // `root` refers into `staging`, so the error is reworded here while `staging` still owns the
  // folder, and `staging` is moved only in the last statement.
  if (!verified) return fail(told_outside_staging(verified.error(), root, parent));
  auto files = std::move(*verified);
  return StagedPack{std::move(profile), std::nullopt, std::move(staging), std::move(files)};
}

// Reworded only if a system error caused it and its text names the staging folder, a path that
// means nothing to the player.
CoreError told_outside_staging(const CoreError& error, const Path& staging, const Path& parent) {
  if (!error.cause<std::errc>() || !error.message().contains(staging.native())) return error;
  return told_for_temporary(error, fmt::format("Could not unpack the modpack into {}", parent));
}

Result<> remove_unstored_pack_folder(const Path& folder, Uuid id) {
  const auto parent = folder.parent_path();
  auto aside = TRY(TemporaryDirectory::inside(parent, pack_staging_prefix(id), pack_staging_suffix));
  TRY(os::rename(folder, aside.path() / folder.filename()));
  // The rename must be on disk before deletion starts, or a crash could bring the old name back
  // with half its files.
  TRY(os::sync_directory(parent));
  return os::remove_tree(aside.keep());
}

Result<> flush_staged_pack(const Path& data_directory, const Path& staging) {
  TRY(os::sync_file_system(staging));
  const auto store = TRY(os::file_info(data_directory));
  // The first call has already flushed the whole file system of the staging folder, so the data
  // directory needs its own only when it lies on another device.
  if (store.device != TRY(os::file_info(staging)).device) TRY(os::sync_file_system(data_directory));
  return {};
}

Result<StagedPack> install_modrinth_pack_files(ContentDownloads& downloads, const Path& data_directory,
                                               const Path& archive_path, const OptionalFiles& selection,
                                               PackInstallProgress& progress) {
  const auto pack = TRY(read_modrinth_index_from_file(archive_path));
  if (pack.record.files.size() > max_pack_files) return fail("Modpack contains too many files");
  for (const auto& file : pack.record.files) {
    // A file with an unknown requirement is checked as if taken; plan_pack_files refuses it later
    // with its own message. Skipped files need neither a URL nor a hash.
    if (client_rule(file, selection).value_or(Client::taken) == Client::skipped) continue;
    if (file.downloads.empty()) return fail("Pack file has no download URL");
    for (const auto& url : file.downloads) TRY(check_pack_download_host(url));
    const auto sha512 = file.hashes.find("sha512");
    if (sha512 == file.hashes.end()) return fail("Pack file is missing SHA-512");
    // Called only for its check: a digest that gives no store path stops the install before
    // staging begins.
    TRY(sha512_object_path(data_directory, sha512->second));
  }
  return stage_pack(
      downloads,
      data_directory,
      {*pack.archive, pack.record, selection, {"overrides/", "client-overrides/"}, fetch_modrinth_pack_file},
      progress);
}

}  // namespace velmor
