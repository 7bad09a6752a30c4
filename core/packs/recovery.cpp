#include "packs/recovery.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "content/pack_base.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "instances/library.h"
#include "instances/ownership.h"
#include "os/tree_walk.h"
#include "packs/journal.h"
#include "packs/staging.h"
#include "packs/version_switch.h"

namespace velmor {
namespace {

std::optional<Instance> find(const InstanceLibrary& library, Uuid id) {
  const auto instance = library.find_instance(id);
  return instance ? std::optional(*instance) : std::nullopt;
}

/// Every real folder in `folder` that carries the staging prefix of the install.
Result<> remove_staging_folders(const Path& folder, Uuid id) {
  if (!os::is_directory(folder)) return {};
  const auto prefix = pack_staging_prefix(id);
  for (const auto& entry : TRY(os::list_directory(folder))) {
    if (entry.type == os::FileType::directory && to_valid_utf8(entry.name).starts_with(prefix)) {
      TRY(os::remove_tree(folder / entry.name));
    }
  }
  return {};
}

Result<> remove_switch_staging(const Path& data_directory, Uuid id, const Instance& instance) {
  const auto& directory = instance.directory;
  if (!directory.has_parent_path()) return {};
  const auto journal = TRY(pack_install_dir(data_directory, id));
  const auto staging_file = TRY(resolve_managed_path(journal, pack_staging_file));
  if (os::is_file(staging_file)) {
    const auto text = TRY(os::read_file(staging_file).context("Could not read {}", staging_file));
    const auto name = TRY(json::read<std::string>(text).context("{}", damaged_journal_sentence(staging_file)));
    const auto invalid = [&] {
      return fail(CoreError("Invalid update staging folder").wrapped_in(damaged_journal_sentence(staging_file)));
    };
    if (!name.starts_with(pack_staging_prefix(id)) || name.find('/') != std::string::npos) return invalid();
    const auto staging = TRY(join_artifact_path(directory.parent_path(), name));
    TRY(reject_symlinked_path(staging));
    if (staging.lexically_normal() == directory.lexically_normal()) return invalid();
  }
  // Also the folders that a kill left before their name reached the journal.
  TRY(reject_symlinked_path(directory.parent_path()));
  return remove_staging_folders(directory.parent_path(), id);
}

Result<> recover_switch(InstanceLibrary& library, Uuid id) {
  const auto& data_directory = library.root();
  const auto instance = find(library, id);
  if (!instance) return remove_pack_install_dir(data_directory, id);
  switch (TRY(recover_pack_update(library, *instance))) {
    case SwapRecovery::committed: return remove_pack_install_dir(data_directory, id);
    case SwapRecovery::unreachable:
      report("The folder of instance {} is missing; its modpack update will be finished once it is back", id);
      return {};
    case SwapRecovery::none_or_restored: return remove_switch_staging(data_directory, id, *instance);
  }
  return {};
}

Result<> recover_new_instance(InstanceLibrary& library, Uuid id) {
  const auto& data_directory = library.root();
  const auto games = TRY(join_artifact_path(data_directory, "games"));
  TRY(reject_symlinked_path(games));
  TRY(remove_staging_folders(games, id));
  if (find(library, id)) return remove_pack_install_dir(data_directory, id);

  const auto target = TRY(join_artifact_path(games, id.text()));
  TRY(reject_symlinked_path(target));
  const auto journal = TRY(pack_install_dir(data_directory, id));
  const auto profile_path = TRY(resolve_managed_path(journal, pack_profile_file));
  if (!os::is_file(profile_path) || !os::is_directory(target)) return {};

  const auto text = TRY(os::read_file(profile_path).context("Could not read {}", profile_path));
  const auto profile = TRY(json::read<Instance>(text).context("{}", damaged_journal_sentence(profile_path)));
  const auto invalid = [&] {
    return fail(CoreError("Invalid interrupted pack commit").wrapped_in(damaged_journal_sentence(profile_path)));
  };
  if (profile.id != id || profile.directory.lexically_normal() != target.lexically_normal()) return invalid();
  const auto marker = TRY(resolve_managed_path(target, owner_marker_name));
  const auto owner = TRY(os::read_file(marker).context("Could not read {}", marker));
  if (owner != id.text()) return invalid();
  TRY(library.store_instance(profile, Storing::new_instance));
  return remove_pack_install_dir(data_directory, id);
}

/// The install whose staging folder this is, when the name is one that staging gives.
std::optional<Uuid> staging_folder_id(std::string_view name) {
  constexpr std::string_view start = ".pack-";
  constexpr std::size_t id_length = 36;
  if (!name.starts_with(start) || name.size() < start.size() + id_length) return std::nullopt;
  const auto id = Uuid::parse(name.substr(start.size(), id_length));
  if (!id || !is_temporary_name(name, pack_staging_prefix(*id), pack_staging_suffix)) return std::nullopt;
  return *id;
}

bool is_plain_file(const Path& path) {
  const auto info = os::link_info(path);
  return info && info->is_file();
}

/// The ids and directories of the stored instances, which no leftover can have.
struct Named {
  std::set<Uuid> ids;
  std::set<Path> directories;

  explicit Named(const InstanceLibrary& library) {
    for (const auto& instance : library.instances()) {
      ids.insert(instance.id);
      directories.insert(instance.directory.lexically_normal());
    }
  }
  bool names(Uuid id, const Path& folder) const {
    return ids.contains(id) || directories.contains(folder.lexically_normal());
  }
};

/// Whether `folder` is the folder of instance `id` by its owner's mark.
bool is_owned_folder(const Path& folder, Uuid id) {
  if (!is_plain_file(folder / owner_marker_name)) return false;
  const auto owned = is_owned_by(folder, id);
  return owned && *owned;
}

/// What a pack install without a journal leaves in "games" when it is killed: its staging folders, and the folder it
/// moved into place before its instance was stored; the folder of a new instance whose record was never stored; and
/// what a deletion for good had not finished. No record or journal names them, so nothing would ever finish them.
/// Staging folders hold only pack files and copies, and go, and so does a deleted instance's folder once its record is
/// gone. A folder with an instance's name never goes: whether marked as unstored or not, it may be one whose record the
/// player lost or moved aside. It stays as it is, and the start says so.
Result<> remove_if_abandoned(const Path& data_directory, const Named& named, const Path& games,
                             const os::DirectoryEntry& entry) {
  if (entry.type != os::FileType::directory) return {};
  const auto folder = games / entry.name;
  if (const auto staging = staging_folder_id(entry.name)) {
    if (TRY(os::entry_exists(TRY(pack_install_dir(data_directory, *staging))))) return {};
    return os::remove_tree(folder);
  }
  if (const auto deleted = deleting_folder_id(entry.name)) {
    // With its record, the library's own start has put it back where that record looks for it, or cannot; with the
    // record of its deletion, it has tried to remove it, and told of what it could not.
    if (named.ids.contains(*deleted)) return {};
    if (TRY(os::entry_exists(instance_deletion_path(data_directory, *deleted)))) return {};
    remove_deleted_remains(folder);
    return {};
  }
  const auto id = instance_folder_id(entry.name);
  if (!id) return {};
  const bool unstored = TRY(is_marked_unstored(folder, *id));
  // Stored after all: launchers before this one took the mark away only after the record was saved.
  if (named.names(*id, folder)) return unstored ? os::remove_file(folder / unstored_marker_name) : Result<>();
  if (!unstored && !is_owned_folder(folder, *id)) return {};
  // Its journal's recovery has stored it, or keeps it for a later start.
  if (TRY(os::entry_exists(TRY(pack_install_dir(data_directory, *id))))) return {};
  // The mark cannot tell an install cut short from an instance that a launcher before this one stored and left
  // marked, whose library may since have been moved aside: it stays where that library looks for it.
  report(
      "No instance names {}, which is kept as it is. If the instance library was moved or replaced, put back the one "
      "that lists it{}. It is shown in Settings under Storage, where it can be moved to Trash",
      folder,
      unstored ? "; if not, it is what an interrupted installation left, and may be deleted" : "");
  return {};
}

/// Litter, unlike the journals: what cannot go now is tried again at the next start.
void remove_abandoned_pack_folders(const InstanceLibrary& library) {
  const auto report_failure = [](const CoreError& error) {
    report("Could not remove what an interrupted modpack installation left: {}", error);
  };
  const auto games = resolve_managed_path(library.root(), "games");
  if (!games) return report_failure(games.error());
  if (!os::is_directory(*games)) return;
  const auto entries = os::list_directory(*games);
  if (!entries) return report_failure(entries.error());
  const Named named(library);
  for (const auto& entry : *entries) {
    if (auto removed = remove_if_abandoned(library.root(), named, *games, entry); !removed) {
      report_failure(removed.error());
    }
  }
}

}  // namespace

Result<> recover_pack_installs(InstanceLibrary& library) {
  for (const auto& pending : TRY(scan_pending_pack_installs(library.root()))) {
    const auto& request = pending.request;
    TRY(request.update ? recover_switch(library, request.id) : recover_new_instance(library, request.id));
  }
  remove_abandoned_pack_folders(library);
  return {};
}

}  // namespace velmor
