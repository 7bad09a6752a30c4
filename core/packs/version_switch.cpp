#include "packs/version_switch.h"

#include "base/text.h"
#include "content/updates/journal.h"
#include "files/json_file.h"
#include "instances/ownership.h"
#include "instances/validation.h"
#include "os/process.h"
#include "packs/journal.h"
#include "packs/user_files.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<Swap> = json::record("Swap",  //
                                                 field<&Swap::token>("token"), field<&Swap::profile>("profile"));
VELMOR_JSON_RECORD(Swap);

namespace {

Result<> check_same_pack(const Instance& stored, const Instance& staged) {
  if (!stored.pack) return fail("Instance is no longer linked");
  if (!staged.pack) return fail("Not a modpack");
  const auto& old_pack = *stored.pack;
  const auto& new_pack = *staged.pack;
  if (old_pack.provider != new_pack.provider || old_pack.project_id != new_pack.project_id) {
    return fail("Choose a version of the linked modpack");
  }
  if (!old_pack.provider && !equals_ignoring_ascii_case(old_pack.name, new_pack.name)) {
    return fail("Choose an archive for {}", in_quotes(old_pack.name));
  }
  return {};
}

Result<> check_ownership(const Instance& instance) {
  const auto marker = TRY(resolve_managed_path(instance.directory, owner_marker_name));
  const auto bytes = TRY(os::read_file(marker));
  if (bytes != instance.id.text()) return fail("Instance directory ownership changed");
  return {};
}

Result<> check_not_in_use(const Path& directory) {
  if (os::is_folder_in_use(directory)) {
    return fail("{}", pack_switch_busy);
  }
  return {};
}

/// After a switch has been stored, a backup that cannot be deleted is only a waste of space.
void delete_backup(const Path& backup) {
  if (auto removed = os::remove_tree(backup); !removed) {
    report("Could not delete the previous modpack version at {}: {}", backup, removed.error());
  }
}

}  // namespace

Result<Path> pack_backup_path(const Swap& swap) {
  const auto& directory = swap.profile.directory;
  if (!directory.has_parent_path() || directory.parent_path() == directory) return fail("Missing instance parent");
  return resolve_managed_path(directory.parent_path(), ".pack-backup-" + swap.token.text());
}

Result<Path> pack_swap_receipt_path(const Instance& instance, const Path& data_directory) {
  const auto folder = TRY(pack_install_dir(data_directory, instance.id));
  const auto path = TRY(join_artifact_path(folder, pack_swap_file));
  TRY(reject_symlinked_path(path));
  return path;
}

Result<Instance> update_linked_modpack(Guarded<InstanceLibrary>& library, const Path& data_directory,
                                       StagedPack staged) {
  const auto stored = TRY(library.lock()->find_instance(staged.profile.id));
  TRY(check_same_pack(stored, staged.profile));
  const auto& directory = stored.directory;
  TRY(check_ownership(stored));
  TRY(ensure_no_mod_update_journal(data_directory, stored.id));
  TRY(check_switchable_directory(data_directory, directory));

  // A copy: once the new version is in place the staged folder lets go of its path, and a failed store still needs
  // it to move the new version back.
  const auto staging = staged.staging_dir.path();
  TRY(apply_pack_files(data_directory, stored, staging));

  auto updated = stored;
  updated.pack = staged.profile.pack;
  updated.game_version = staged.profile.game_version;
  updated.loader = staged.profile.loader;
  updated.recommended_memory_mb = staged.recommended_memory_mb;
  TRY(validate_instance(updated));

  const Swap swap{Uuid::random(), updated};
  const auto receipt = TRY(pack_swap_receipt_path(stored, data_directory));
  if (TRY(os::find_entry(receipt))) {
    return fail("Restart the launcher to finish the previous modpack update");
  }
  const auto backup = TRY(pack_backup_path(swap));
  if (TRY(os::find_entry(backup))) return fail("Modpack backup directory already exists");
  const auto parent = directory.parent_path();

  TRY(write_file_atomically(staging / pack_revision_name, swap.token.text(), Durability::unflushed));
  // The carried files, the copies and the revision must be on disk before a receipt can make them the instance.
  TRY(flush_staged_pack(data_directory, staging));
  const auto receipt_text = TRY(json::write(swap, json::Style::compact));
  TRY(write_file_atomically(receipt, receipt_text));

  {
    // Held across both renames, so that no listing can recreate the directory between them.
    auto locked = library.lock();
    if (auto free = check_not_in_use(directory); !free) {
      // Nothing has moved: a receipt left now would only block the next try until a restart.
      TRY(os::remove_file(receipt));
      return fail(std::move(free).error());
    }
    const auto put_back = [&] {
      return os::rename_without_replacing(backup, directory).context("Could not put back {}", directory);
    };
    const auto save_parent = [&] { return os::sync_directory(parent).context("Could not save {}", parent); };
    const auto forget_receipt = [&] { return os::remove_file(receipt).context("Could not remove {}", receipt); };
    TRY(os::rename_without_replacing(directory, backup).context("Could not move {} aside for the update", directory));
    if (auto moved = os::rename_without_replacing(staging, directory); !moved) {
      TRY(put_back());
      TRY(save_parent());
      TRY(forget_receipt());
      return fail(moved.error().wrapped_in(fmt::format("Could not put the new version in place at {}", directory)));
    }
    staged.staging_dir.keep();
    // A stored record must never describe a directory whose renames a power cut could still undo.
    TRY(save_parent());
    if (auto replaced = locked->replace_instance(updated); !replaced) {
      TRY(os::rename_without_replacing(directory, staging)
              .context("Could not move the new version of {} aside", directory));
      TRY(put_back());
      TRY(save_parent());
      TRY(forget_receipt());
      // The old version is back and nothing points at the new one: a folder left here is only litter, which the
      // next start removes with the other staging folders of this install.
      os::remove_tree(staging).ignore();
      return fail(std::move(replaced).error());
    }
  }
  delete_backup(backup);
  return updated;
}

Result<SwapRecovery> recover_pack_update(InstanceLibrary& library, const Instance& instance) {
  const auto& data_directory = library.root();
  const auto receipt = TRY(pack_swap_receipt_path(instance, data_directory));
  if (!TRY(os::entry_exists(receipt))) return SwapRecovery::none_or_restored;
  const auto text = TRY(os::read_file(receipt));
  const auto swap = TRY(json::read<Swap>(text));
  const auto& directory = instance.directory;
  if (swap.profile.id != instance.id || swap.profile.directory != directory) {
    return fail("Invalid pack update receipt");
  }
  const auto backup = TRY(pack_backup_path(swap));
  const auto revision_path = TRY(resolve_managed_path(directory, pack_revision_name));
  const bool has_backup = TRY(os::entry_exists(backup));
  const bool has_directory = TRY(os::entry_exists(directory));
  // With the folder that holds them at hand, a directory gone with no backup beside it was removed: nothing is left to
  // restore, and a receipt kept for it would lock the instance for good.
  if (!has_backup && !has_directory && !TRY(os::entry_exists(directory.parent_path()))) {
    return SwapRecovery::unreachable;
  }

  const auto revision = os::read_file(revision_path);
  if (revision && *revision == swap.token.text()) {
    // The renames that a crash interrupted before their flush must be on disk before the record or the backup's
    // deletion relies on them.
    TRY(os::sync_directory(directory.parent_path()));
    TRY(library.replace_instance(swap.profile));
    if (has_backup) delete_backup(backup);
    return SwapRecovery::committed;
  }
  if (has_backup) {
    if (has_directory) return fail("Instance directory changed during update recovery");
    TRY(os::rename_without_replacing(backup, directory));
    TRY(os::sync_directory(directory.parent_path()));
  }
  TRY(os::remove_file(receipt));
  TRY(os::sync_directory(receipt.parent_path()));
  return SwapRecovery::none_or_restored;
}

}  // namespace velmor
