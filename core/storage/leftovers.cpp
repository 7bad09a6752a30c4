/*
 * Finds folders that no instance names and moves a chosen one to the trash. The search first goes
 * through the entries of "games" and then through the recorded deletions, whose remains may lie
 * elsewhere. trash_leftover_folder repeats the whole search before it acts, so it relies on the
 * present state and not on an earlier report.
 */
#include "storage/leftovers.h"

#include <algorithm>

#include "files/managed_path.h"
#include "instances/library.h"
#include "instances/ownership.h"
#include "os/trash.h"
#include "packs/journal.h"

namespace velmor {

Result<std::vector<LeftoverFolder>> find_leftover_folders(const Path& data_directory,
                                                          const std::vector<Instance>& instances) {
  std::vector<LeftoverFolder> leftovers;
  const auto games = TRY(resolve_managed_path(data_directory, "games"));
  const auto has_games = TRY(os::find_entry(games).context("Could not read the folder {}", games));
  // Either match is enough: an instance may keep its folder under another name, or its id may
  // appear in the name of a folder it does not use.
  const auto is_named = [&](Uuid id, const Path& folder) {
    return std::ranges::any_of(instances, [&](const Instance& instance) {
      return instance.id == id || instance.directory.lexically_normal() == folder.lexically_normal();
    });
  };
  // A missing "games" folder counts as empty, and the recorded deletions are still searched.
  const auto entries = has_games ? TRY(os::list_directory(games).context("Could not read the folder {}", games))
                                 : std::vector<os::DirectoryEntry>{};
  for (const auto& entry : entries) {
    if (entry.type != os::FileType::directory) continue;
    const auto folder = games / entry.name;
    if (const auto deleted = deleting_folder_id(entry.name)) {
      if (!is_named(*deleted, folder)) leftovers.push_back({folder, LeftoverKind::deleted});
      // Goes on even when an instance names the folder, so that a deletion's folder is never
      // judged by the instance rules below.
      continue;
    }
    const auto id = instance_folder_id(entry.name);
    // A folder whose name yields no instance id is not reported.
    if (!id || is_named(*id, folder)) continue;
    const auto journal = TRY(pack_install_dir(data_directory, *id));
    if (TRY(os::entry_exists(journal).context("Could not read {}", journal))) continue;
    // If the mark cannot be read, the folder is listed as unnamed instead of failing the search.
    const auto unstored = is_marked_unstored(folder, *id).value_or(false);
    leftovers.push_back({folder, unstored ? LeftoverKind::unstored : LeftoverKind::unnamed});
  }
  // What a deletion for good could not remove beside a folder of the player's choosing is known by its record alone.
  for (const auto& deletion : read_instance_deletions(data_directory)) {
    for (const auto& aside : deletion_asides(data_directory, deletion)) {
      // Remains directly in "games" were met by the first loop; taking them here as well would
      // list them twice.
      if (aside.parent_path() == games || is_named(deletion.id, aside)) continue;
      const auto info = os::link_info(aside);
      if (info && info->is_directory()) leftovers.push_back({aside, LeftoverKind::deleted});
    }
  }
  std::ranges::sort(leftovers, {}, &LeftoverFolder::path);
  return leftovers;
}

Result<> trash_leftover_folder(const Path& data_directory, const std::vector<Instance>& instances, const Path& path) {
  const auto leftovers = TRY(find_leftover_folders(data_directory, instances));
  if (std::ranges::find(leftovers, path.lexically_normal(), &LeftoverFolder::path) == leftovers.end()) {
    return fail("{} is no longer a folder that no instance names. Refresh the storage report", path);
  }
  auto trashed = os::move_to_trash(path);
  if (trashed) return {};
  // A system error brings its own advice; the trash's own failure, as where there is none, none.
  const auto* code = trashed.error().cause<std::errc>();
  return fail(trashed.error().wrapped_in(
      code ? fmt::format("Could not move {} to Trash", path)
           : fmt::format("Could not move {} to Trash. Open the folder that holds it and delete it yourself", path)));
}

}  // namespace velmor
