#include "packs/recovery.h"

#include "base/text.h"
#include "files/json_file.h"
#include "instances/ownership.h"
#include "packs/journal.h"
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
    const auto text = TRY(os::read_file(staging_file));
    const auto name = TRY(json::read<std::string>(text).context("{}", damaged_journal_sentence(staging_file)));
    if (!name.starts_with(pack_staging_prefix(id)) || name.find('/') != std::string::npos) {
      return fail("Invalid update staging folder");
    }
    const auto staging = TRY(join_artifact_path(directory.parent_path(), name));
    TRY(reject_symlinked_path(staging));
    if (staging.lexically_normal() == directory.lexically_normal()) return fail("Invalid update staging folder");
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

  const auto text = TRY(os::read_file(profile_path));
  const auto profile = TRY(json::read<Instance>(text).context("{}", damaged_journal_sentence(profile_path)));
  if (profile.id != id || profile.directory.lexically_normal() != target.lexically_normal()) {
    return fail("Invalid interrupted pack commit");
  }
  const auto marker = TRY(resolve_managed_path(target, owner_marker_name));
  const auto owner = TRY(os::read_file(marker));
  if (owner != id.text()) return fail("Invalid interrupted pack commit");
  TRY(library.store_instance(profile, Storing::new_instance));
  return remove_pack_install_dir(data_directory, id);
}

}  // namespace

Result<> recover_pack_installs(InstanceLibrary& library) {
  for (const auto& pending : TRY(scan_pending_pack_installs(library.root()))) {
    const auto& request = pending.request;
    TRY(request.update ? recover_switch(library, request.id) : recover_new_instance(library, request.id));
  }
  return {};
}

}  // namespace velmor
