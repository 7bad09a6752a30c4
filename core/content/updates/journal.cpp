#include "content/updates/journal.h"

#include <algorithm>
#include <set>

#include "base/digest.h"
#include "content/pack_base.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/json_file.h"

namespace velmor {

template <>
constexpr auto json::fields<FileEntry> = json::record("FileEntry",  //
                                                      json::field<&FileEntry::name>("name"),
                                                      json::field<&FileEntry::hash>("hash"));
VELMOR_JSON_RECORD(FileEntry);

template <>
constexpr auto json::fields<Journal> = json::record("Journal",  //
                                                    json::field<&Journal::token>("token"),
                                                    json::field<&Journal::current>("current"),
                                                    json::field<&Journal::next>("next"),
                                                    json::field<&Journal::manifest_hash>("manifest_hash"));
VELMOR_JSON_RECORD(Journal);

namespace {

/// Every name that becomes a path, from a selection, a catalogue or a journal, passes here first.
Result<Path> mod_file_path(const Path& mods, std::string_view name) {
  const auto stem = without_suffix(name, disabled_suffix);
  if (name.empty() || name.contains('/') || stem.size() < 4 || !stem.ends_with(".jar")) {
    return fail("Invalid mod update filename");
  }
  return join_artifact_path(mods, name);
}

/// Two names that differ only in letter case would be one file on the systems that packs and players share.
std::string clash_key(std::string_view name) { return content_manifest_path(ContentKind::mod, to_lower(name)); }

constexpr std::string_view update_folder_prefix = ".velmor-mod-update-";

Path staged_path(const Path& folder, std::string_view side, std::size_t position) {
  return folder / fmt::format("{}-{}", side, position);
}

/// The places of one update in an instance.
struct UpdateFolders {
  Path mods;
  Path update;

  /// The instance's folder, which holds both.
  Path instance() const { return update.parent_path(); }

  static Result<UpdateFolders> of(const Journal& journal, const Instance& instance) {
    auto mods = TRY(resolve_managed_path(instance.directory, folder_name(ContentKind::mod)));
    auto update =
        TRY(resolve_managed_path(instance.directory, fmt::format("{}{}", update_folder_prefix, journal.token)));
    return UpdateFolders{std::move(mods), std::move(update)};
  }
};

/// What the update is to do, before any file of the instance is touched.
struct Staging {
  const Path& data_directory;
  const PackBase& pack_base;
  std::set<std::string> taken_keys;
  /// By the release that replaces it.
  std::map<std::string, const ScannedMod*> replaced;
  ContentManifest manifest;
  Journal journal;
  /// Of the new files in the mods folder.
  std::vector<std::string> names;
};

/// Gives the new manifest.
Result<std::string> stage_mod_update_files(Staging& staging, const std::vector<InstallFile>& fetched,
                                           const UpdateFolders& folders, const Path& journal_path) {
  for (std::size_t position = 0; position < fetched.size(); ++position) {
    const auto& file = fetched[position];
    if (is_pack_supplied(staging.pack_base, ContentKind::mod, file.filename) ||
        !staging.taken_keys.insert(clash_key(file.filename)).second) {
      return fail("{} collides with another installed mod", file.filename);
    }
    const auto found = staging.replaced.find(file.release.id);
    const auto* replaced = found == staging.replaced.end() ? nullptr : found->second;
    if (file.sha512.empty()) return fail("Missing verified mod checksum");

    // A disabled mod stays disabled in its new release.
    auto name = file.filename;
    if (replaced && replaced->filename.ends_with(disabled_suffix)) name += disabled_suffix;
    TRY(mod_file_path(folders.mods, name));

    const auto staged = staged_path(folders.update, "new", position);
    auto storage = TRY(link_or_copy_file(file.object, staged));
    if (TRY(hash_file_sha512(staged)) != file.sha512) return fail("Downloaded mod failed verification");
    if (const auto source = mod_source_for_artifact(file.release, file.filename, file.sha512)) {
      TRY(save_mod_source(staging.data_directory, file.sha512, *source));
    }

    auto path = content_manifest_path(ContentKind::mod, file.filename);
    remove_manifest_entry(staging.manifest, path);
    staging.manifest.push_back({
        .dependency = replaced ? replaced->dependency : true,
        .kept = replaced && replaced->kept,
        .path = std::move(path),
        .sha512 = file.sha512,
        .storage = std::move(storage),
        .version = file.release,
    });
    staging.journal.next.push_back({name, file.sha512});
    staging.names.push_back(std::move(name));
  }

  auto manifest = TRY(content_manifest_json(staging.manifest));
  staging.journal.manifest_hash = hex_digest(Algorithm::sha512, manifest);
  // The journal promises that every staged file is there, so they reach the disk first.
  TRY(os::sync_directory(folders.update).context("Could not save the update in {}", folders.instance()));
  TRY(write_json_file(journal_path, staging.journal, json::Style::compact));
  return manifest;
}

/// Ends with the write of the new manifest, which is the moment the update has happened.
Result<> commit_mod_update(const Journal& journal, const UpdateFolders& folders, const Instance& instance,
                           const std::string& manifest) {
  for (std::size_t position = 0; position < journal.current.size(); ++position) {
    const auto path = TRY(mod_file_path(folders.mods, journal.current[position].name));
    TRY(os::rename(path, staged_path(folders.update, "old", position)).context("Could not set aside {}", path));
  }
  for (std::size_t position = 0; position < journal.next.size(); ++position) {
    const auto& name = journal.next[position].name;
    const auto target = TRY(mod_file_path(folders.mods, name));
    if (TRY(os::entry_exists(target))) return fail("{} already exists", name);
    TRY(os::rename_without_replacing(staged_path(folders.update, "new", position), target)
            .context("Could not put {} in place", target));
  }
  // A manifest that outlives the renames it describes would have the next start delete the only copies.
  TRY(os::sync_directory(folders.mods).context("Could not save {}", folders.mods));
  TRY(os::sync_directory(folders.update).context("Could not save the update in {}", folders.instance()));
  const auto path = TRY(resolve_managed_path(instance.directory, content_manifest_name));
  return write_file_atomically(path, manifest);
}

/// Takes the new files out again, after checking that each is still the file the update put there.
Result<> undo_mod_update(const Journal& journal, const UpdateFolders& folders, const Path& data_directory) {
  for (std::size_t position = 0; position < journal.next.size(); ++position) {
    const auto& entry = journal.next[position];
    const auto target = TRY(mod_file_path(folders.mods, entry.name));
    if (TRY(os::entry_exists(staged_path(folders.update, "new", position)))) continue;
    const auto same_name = std::ranges::find_if(
        journal.current, [&](const FileEntry& old) { return equals_ignoring_ascii_case(old.name, entry.name); });
    if (same_name != journal.current.end()) {
      const auto old_position = static_cast<std::size_t>(same_name - journal.current.begin());
      // Its old file is back, or never left: what the name holds is from before the update.
      if (!TRY(os::entry_exists(staged_path(folders.update, "old", old_position)))) continue;
    }
    if (!TRY(os::entry_exists(target))) continue;
    TRY(verify_shared_mod_link(data_directory, target));
    if (TRY(hash_file_sha512(target)) != entry.hash) return fail("Updated file {} changed during recovery", entry.name);
    TRY(os::remove_file(target).context("Could not remove {}", target));
  }
  for (std::size_t position = 0; position < journal.current.size(); ++position) {
    const auto old = staged_path(folders.update, "old", position);
    if (!TRY(os::entry_exists(old))) continue;
    const auto& name = journal.current[position].name;
    const auto target = TRY(mod_file_path(folders.mods, name));
    if (TRY(os::entry_exists(target))) return fail("Cannot restore {} over an existing file", name);
    TRY(os::rename(old, target).context("Could not put back {}", target));
  }
  return {};
}

/// Finishes a swap whose manifest is on disk, or undoes one whose manifest is not, and drops the journal.
Result<> swap_mod_update_files(const Journal& journal, const Path& journal_path, const Path& data_directory,
                               const Instance& instance, bool finish) {
  const auto folders = TRY(UpdateFolders::of(journal, instance));
  if (TRY(os::entry_exists(folders.update))) {
    if (!finish) TRY(undo_mod_update(journal, folders, data_directory));
    // What the update folder still holds is needed no more only once the mods folder is as it should be on disk.
    TRY(os::sync_directory(folders.mods).context("Could not save {}", folders.mods));
    TRY(os::remove_tree(folders.update).context("Could not remove {}", folders.update));
    TRY(os::sync_directory(instance.directory).context("Could not save {}", instance.directory));
  }
  if (auto removed = os::remove_file(journal_path); !removed && !removed.error().is_not_found()) return removed;
  return os::sync_directory(journal_path.parent_path());
}

Result<Journal> read_journal(const Path& path) {
  const auto text = TRY(read_managed_file(path));
  if (!text) return fail("Mod update journal is missing");
  return json::read<Journal>(*text);
}

}  // namespace

Result<Path> mod_update_journal_path(const Path& data_directory, Uuid id) {
  return resolve_managed_path(data_directory, fmt::format("{}/{}.json", mod_update_journals_folder, id));
}

Result<> ensure_no_mod_update_journal(const Path& data_directory, Uuid id) {
  const auto path = TRY(mod_update_journal_path(data_directory, id));
  if (TRY(os::entry_exists(path))) return fail("Restart the launcher to recover the previous mod update");
  return {};
}

Result<std::vector<std::string>> apply_mod_update_plan(const Path& data_directory, const Instance& instance,
                                                       const std::vector<ScannedMod>& mods,
                                                       const std::vector<Selection>& selections,
                                                       const std::vector<InstallFile>& fetched) {
  const auto journal_path = TRY(mod_update_journal_path(data_directory, instance.id));
  TRY(ensure_no_mod_update_journal(data_directory, instance.id));
  const auto pack_base = TRY(read_pack_base(instance));
  Staging staging{.data_directory = data_directory,
                  .pack_base = pack_base,
                  .manifest = TRY(read_content_manifest(instance)),
                  .journal = {.token = Uuid::random()}};
  const auto folders = TRY(UpdateFolders::of(staging.journal, instance));

  std::set<std::string> current_names;
  for (const auto& selection : selections) {
    const auto mod = std::ranges::find_if(mods, [&](const ScannedMod& one) {
      return one.filename == selection.filename && one.release.id == selection.from;
    });
    if (mod == mods.end()) return fail("Mod is no longer installed");
    if (is_pack_supplied(pack_base, ContentKind::mod, mod->filename))
      return fail("This file is supplied by the modpack");
    const auto path = TRY(mod_file_path(folders.mods, mod->filename));
    TRY(verify_shared_mod_link(data_directory, path));
    if (TRY(hash_file_sha512(path)) != mod->sha512) return fail("{} changed before updating", mod->filename);

    staging.journal.current.push_back({mod->filename, mod->sha512});
    current_names.insert(mod->filename);
    staging.replaced.insert_or_assign(selection.to, &*mod);
    remove_manifest_entry(staging.manifest, content_manifest_path(ContentKind::mod, mod->filename));
  }
  for (const auto& [release, mod] : staging.replaced) {
    if (std::ranges::count(fetched, release, [](const InstallFile& file) { return file.release.id; }) == 0) {
      return fail("A selected release is missing from the download plan");
    }
  }
  for (const auto& entry : TRY(os::list_directory(folders.mods))) {
    if (!current_names.contains(entry.name)) staging.taken_keys.insert(clash_key(entry.name));
  }

  TRY(os::create_directory(folders.update).context("Could not prepare the update in {}", instance.directory));
  const auto manifest = stage_mod_update_files(staging, fetched, folders, journal_path);
  if (!manifest) {
    // No journal was written, so nothing but this folder tells of the update.
    TRY(os::remove_tree(folders.update));
    return fail(manifest.error());
  }

  const auto committed = commit_mod_update(staging.journal, folders, instance, *manifest);
  if (auto settled =
          swap_mod_update_files(staging.journal, journal_path, data_directory, instance, committed.has_value());
      !settled) {
    return fail(settled.error().wrapped_in("Restart the launcher to finish recovering this mod update"));
  }
  if (!committed) return fail(committed.error());
  return std::move(staging.names);
}

namespace {

Result<> settle_journals(const InstanceLibrary& library) {
  const auto& root = library.root();
  const auto folder = TRY(resolve_managed_path(root, mod_update_journals_folder));
  if (!TRY(os::entry_exists(folder).context("Could not read the folder {}", folder))) return {};

  for (const auto& entry : TRY(os::list_directory(folder).context("Could not read the folder {}", folder))) {
    // A journal whose write was cut short; no update relied on it, as none starts before its journal is in place.
    if (is_temporary_name(entry.name)) TRY(os::remove_tree(folder / entry.name));
    if (!is_valid_utf8(entry.name) || !entry.name.ends_with(".json")) continue;
    const auto id = Uuid::parse(without_suffix(entry.name, ".json"));
    // Only the name this launcher writes, so that the journal read is the one listed.
    if (!id || entry.name != fmt::format("{}.json", *id)) continue;
    const auto journal_path = TRY(mod_update_journal_path(root, *id));

    const auto instance = library.find_instance(*id);
    if (!instance) {
      // Its directory went with it, so nothing is left to finish or undo.
      TRY(os::remove_file(journal_path));
      TRY(os::sync_directory(folder));
      continue;
    }
    TRY(library.ensure_content_directory(*id, ContentKind::mod));
    const auto journal = TRY(read_journal(journal_path));
    const auto manifest = TRY(resolve_managed_path(instance->directory, content_manifest_name));
    // A missing manifest is no finished update either.
    bool finish = TRY(os::entry_exists(manifest));
    if (finish) finish = TRY(hash_file_sha512(manifest)) == journal.manifest_hash;
    TRY(swap_mod_update_files(journal, journal_path, root, *instance, finish));
  }
  return {};
}

/// An update stopped before its journal was written leaves its staged files and nothing else. Once every journal is
/// settled, no other folder of that name is left. It is only litter: what cannot go now goes at the next start.
void remove_unjournaled_update_folders(const InstanceLibrary& library) {
  for (const auto& instance : library.instances()) {
    const auto entries = os::list_directory(instance.directory);
    if (!entries) continue;
    for (const auto& entry : *entries) {
      if (entry.name.starts_with(update_folder_prefix)) os::remove_tree(instance.directory / entry.name).ignore();
    }
  }
}

}  // namespace

Result<> recover_mod_updates(const InstanceLibrary& library) {
  TRY(settle_journals(library));
  remove_unjournaled_update_folders(library);
  return {};
}

}  // namespace velmor
