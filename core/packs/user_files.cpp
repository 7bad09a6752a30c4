#include "packs/user_files.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "base/workers.h"
#include "content/manifest.h"
#include "content/pack_base.h"
#include "content/removal/batch.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "instances/ownership.h"
#include "os/tree_walk.h"
#include "packs/staging.h"

namespace velmor {
namespace {

constexpr std::string_view disabled_suffix = ".disabled";

bool is_reserved(std::string_view relative) {
  static constexpr std::string_view reserved[] = {
      owner_marker_name, content_manifest_name, pack_revision_name, pack_base_name, pack_files_name};
  return std::ranges::find(reserved, relative) != std::end(reserved);
}

std::string_view first_component(std::string_view relative) { return relative.substr(0, relative.find('/')); }

bool is_user_data(std::string_view relative) {
  static constexpr std::string_view user_data[] = {
      "logs", "saves", "backups", "screenshots", "options.txt", "servers.dat"};
  return std::ranges::find(user_data, first_component(relative)) != std::end(user_data);
}

bool is_in_content_folder(std::string_view relative) {
  const auto first = first_component(relative);
  return first.size() < relative.size() &&
         (first == "mods" || first == "datapacks" || first == "shaderpacks" || first == "resourcepacks");
}

Failure conflict(std::string_view relative) {
  return fail("The new pack conflicts with your added or modified file {}. Move it before changing versions.",
              in_quotes(relative));
}

struct Walk {
  const Path& data_directory;
  const Path& from;
  const Path& to;
  const std::map<std::string, std::string>& pack_files;
  /// The places whose carrying changes the content records: the files they name, and their disabled twins.
  const std::unordered_set<std::string>& recorded;
};

/// What becomes of a file of the player's, decided before it is known whether the new version has something at its
/// place: that is learned from the hard link itself, which refuses a taken name.
enum class Decision {
  /// An untouched pack file: the new version's own copy, or its absence, wins.
  leave,
  refuse,
  /// Whatever stands at the destination goes first.
  replace,
  /// Only where nothing stands at the destination; anything there is a conflict.
  add,
};

Result<Decision> decide(const Walk& walk, const Path& folder, const std::string& name, const std::string& relative) {
  if (is_user_data(relative)) return Decision::replace;
  if (const auto listed = walk.pack_files.find(relative); listed != walk.pack_files.end()) {
    if (TRY(hash_file_sha512(folder / name)) == listed->second) return Decision::leave;
  }
  if (!is_in_content_folder(relative)) return Decision::replace;
  // A disabled twin of a file that the new version ships conflicts with it, whether or not its own name is taken.
  if (relative.ends_with(disabled_suffix)) {
    const auto enabled = relative.substr(0, relative.size() - disabled_suffix.size());
    if (os::is_file(walk.to / enabled)) return Decision::refuse;
  }
  return Decision::add;
}

/// Carries the file to a destination where nothing stands.
Result<> carry(const Path& entry, const Path& destination, const std::string& relative, bool is_link) {
  if (is_link) {
    const auto target = TRY(os::read_link(entry));
    TRY(link_or_copy_file(target, destination));
    return {};
  }
  if (os::create_hard_link(entry, destination)) return {};
  auto copied = copy_beside(entry, destination, Durability::unflushed);
  if (!copied) return fail(copied.error().wrapped_in(fmt::format("Could not preserve {}", relative)));
  return copied->publish_as_new(destination).context("Could not preserve {}", relative);
}

Result<> place(const Path& entry, const Path& destination, const std::string& relative, bool is_link,
               Decision decision) {
  if (!is_link) {
    // The common case costs this one call: the link is made, or its failure tells that the name is taken.
    const auto linked = os::create_hard_link(entry, destination);
    if (linked) return {};
    if (!linked.error().is(std::errc::file_exists) && !TRY(os::find_entry(destination))) {
      return carry(entry, destination, relative, is_link);
    }
  } else if (!TRY(os::find_entry(destination))) {
    return carry(entry, destination, relative, is_link);
  }
  if (decision == Decision::add) return conflict(relative);
  TRY(os::remove_file(destination).context("Cannot preserve {}", relative));
  return carry(entry, destination, relative, is_link);
}

/// Carries the files of one folder that the player keeps, and makes the places of the folders inside it, which it
/// gives to be walked next. Each folder is visited by one worker, so that its entries are met in the system's order.
Result<std::vector<std::string>> visit(const Walk& walk, const os::SharedFolder& visited,
                                       std::vector<std::string>& carried) {
  const auto& folder = visited.path;
  if (!visited.folder)
    return fail(visited.folder.error().wrapped_in(fmt::format("Could not read the folder {}", folder)));
  const auto& source = *visited.folder;
  const auto inside = visited.place.empty() ? std::string() : folder.lexically_relative(walk.from).generic_string();
  const auto prefix = inside.empty() ? inside : inside + "/";
  // Every entry of the folder shares these two parents, and the walk follows no link below the instance directory,
  // so each is checked once, before the first entry that needs it.
  bool destination_checked = false;
  bool source_checked = false;
  const auto destination_folder = inside.empty() ? walk.to : walk.to / inside;
  std::optional<os::OpenFolder> target;
  std::vector<std::string> inner;
  for (const auto& listed : TRY(source.list().context("Could not read the folder {}", folder))) {
    const auto relative = prefix + listed.name;
    if (is_reserved(relative)) continue;
    if (!std::exchange(destination_checked, true)) TRY(reject_symlinked_path(destination_folder));
    if (listed.type == os::FileType::directory) {
      const auto destination = walk.to / relative;
      TRY(reject_symlinked_path(destination));
      TRY(os::create_directories(destination).told_as("Could not carry over {}", folder / listed.name));
      inner.push_back(listed.name);
      continue;
    }
    const bool is_link = listed.type == os::FileType::link;
    if (is_link) {
      TRY(verify_shared_mod_link(walk.data_directory, folder / listed.name));
    } else if (!std::exchange(source_checked, true)) {
      TRY(reject_symlinked_path(folder));
    }
    if (is_link ? !os::is_file(folder / listed.name) : listed.type != os::FileType::file) {
      return fail("Unsupported file in instance: {}", relative);
    }
    const auto decision = TRY(decide(walk, folder, listed.name, relative));
    if (decision == Decision::leave) continue;
    if (decision == Decision::refuse) return conflict(relative);
    const auto note_carried = [&] {
      if (walk.recorded.contains(relative)) carried.push_back(relative);
    };
    // The common case costs this one call, relative to both open folders; any failure is looked into by name.
    if (!is_link) {
      if (!target) target = TRY(os::OpenFolder::open(destination_folder).told_as("Could not carry over {}", folder));
      if (source.link_into(listed.name, *target, listed.name)) {
        note_carried();
        continue;
      }
    }
    TRY(place(folder / listed.name, walk.to / relative, relative, is_link, decision));
    note_carried();
  }
  return inner;
}

/// The folders are shared by a worker for each core, whatever their depth. Gives the carried files that the content
/// records name.
Result<std::unordered_set<std::string>> carry_user_files(const Walk& walk) {
  const auto workers = one_per_core();
  std::vector<std::vector<std::string>> carried_by(workers.count);
  TRY(os::walk_folders_shared(walk.from, workers, [&](const os::SharedFolder& folder) {
    return visit(walk, folder, carried_by[folder.worker]);
  }));
  std::unordered_set<std::string> carried;
  for (auto& files : carried_by) std::ranges::move(files, std::inserter(carried, carried.end()));
  return carried;
}

/// A world of the player's replaces the pack's world of the same name as a whole.
Result<> clear_replaced_worlds(const Path& from, const Path& to) {
  const auto saves = TRY(resolve_managed_path(from, "saves"));
  const auto staged = to / "saves";
  if (!os::is_directory(saves) || !os::is_directory(staged)) return {};
  for (const auto& world : TRY(os::list_directory(saves))) {
    if (world.type != os::FileType::directory) continue;
    const auto info = os::link_info(staged / world.name);
    if (info && info->is_directory()) {
      TRY(os::remove_tree(staged / world.name).told_as("Could not carry over {}", saves / world.name));
    }
  }
  return {};
}

/// The places that the content records name, each with its disabled twin, as `was_carried` asks for them.
std::unordered_set<std::string> recorded_places(std::initializer_list<const std::vector<SharedFile>*> records) {
  std::unordered_set<std::string> places;
  for (const auto* record : records) {
    for (const auto& entry : *record) {
      places.insert(entry.path);
      places.insert(entry.path + std::string(disabled_suffix));
    }
  }
  return places;
}

bool was_carried(const std::unordered_set<std::string>& carried, const std::string& path) {
  // A record names a file and its disabled twin alike.
  return carried.contains(path) || carried.contains(path + std::string(disabled_suffix));
}

}  // namespace

Result<> apply_pack_files(const Path& data_directory, const Instance& instance, const Path& staging) {
  const auto& directory = instance.directory;
  const auto files_path = TRY(resolve_managed_path(directory, pack_files_name));
  const auto files_text = TRY(os::read_file(files_path).context("Could not read {}", files_path));
  const auto pack_files = TRY(json::read<std::map<std::string, std::string>>(files_text));

  auto staged_instance = instance;
  staged_instance.directory = staging;
  auto manifest = TRY(read_content_manifest(staged_instance));
  const auto old_manifest = TRY(read_content_manifest(instance));

  TRY(clear_replaced_worlds(directory, staging));
  const auto recorded = recorded_places({&manifest, &old_manifest});
  const Walk walk{data_directory, directory, staging, pack_files, recorded};
  const auto carried = TRY(carry_user_files(walk));

  std::erase_if(manifest, [&](const SharedFile& entry) { return was_carried(carried, entry.path); });
  // A record goes with a file of the player's only where the file has its bytes: one left at the name of a record
  // that the player's file never had is the player's own.
  for (const auto& entry : old_manifest) {
    if (was_carried(carried, entry.path) && TRY(holds_recorded_bytes(data_directory, staging, entry))) {
      manifest.push_back(entry);
    }
  }
  const auto text = TRY(json::write(manifest, json::Style::compact));
  return write_file_atomically(staging / content_manifest_name, text, Durability::unflushed);
}

Result<> check_switchable_directory(const Path& data_directory, const Path& directory) {
  const auto root = TRY(os::link_info(directory).context("Could not read the folder {}", directory));
  return os::walk_folders_shared(
      directory, one_per_core(), [&](const os::SharedFolder& visited) -> Result<std::vector<std::string>> {
        const auto unreadable = fmt::format("Could not read the folder {}", visited.path);
        if (!visited.folder) return fail(visited.folder.error().wrapped_in(unreadable));
        const auto& folder = *visited.folder;
        std::vector<std::string> inner;
        for (const auto& listed : TRY(folder.list().context("{}", unreadable))) {
          if (listed.type == os::FileType::link) {
            TRY(verify_shared_mod_link(data_directory, visited.path / listed.name));
            continue;
          }
          if (listed.type != os::FileType::directory) continue;
          const auto info = TRY(folder.inspect(listed.name));
          if (info.mount != root.mount || info.device != root.device) {
            return fail("Unmount {} before changing pack versions",
                        (visited.path / listed.name).lexically_relative(directory));
          }
          inner.push_back(listed.name);
        }
        return inner;
      });
}

}  // namespace velmor
