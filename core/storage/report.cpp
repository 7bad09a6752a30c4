#include "storage/report.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_set>

#include "base/workers.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/json_file.h"
#include "os/tree_walk.h"
#include "storage/inspection.h"
#include "storage/leftovers.h"

namespace velmor {
namespace {

constexpr std::string_view report_file = "cache/storage/report-v1.json";
constexpr std::string_view content_folder = "cache/content";
/// Every download into the store holds the gate that this work excludes; the age only spares a writer that does not.
constexpr auto abandoned_after = std::chrono::hours(1);

/// A file that another entry may reach as well. Whether it counts is settled once the parts are added up in the walk's
/// order, so that it counts where a walk of one thread would have met it first, and whether it is an object of the
/// store once the whole store is known.
struct Meeting {
  FileIdentity identity;
  std::uint64_t size = 0;
  /// Of the folder that holds the entry.
  std::string_view category;
  /// Of the instance whose folder holds the entry.
  std::optional<std::size_t> owner;
  /// The entry's own path, when it is a file of the store's folder: another name of an object there is a link to it.
  std::optional<Path> store_path;
};

using FoundObject = std::pair<FileIdentity, StoreObject>;

/// What a folder held whose sum hangs on the order of the walk.
struct FolderFinds {
  std::vector<Meeting> meetings;
  std::vector<FoundObject> objects;
};

/// What the entries met by one worker add up to. Its finds are those of the folder being visited.
struct Tally {
  std::uint64_t total_bytes = 0;
  std::uint64_t shared_savings_bytes = 0;
  std::map<std::string_view, std::uint64_t> categories;
  /// Shared and private bytes, by owner: the instances, then the leftover folders.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> instances;
  /// Folders that could not be read.
  std::vector<Path> unreadable;
  ReferencedObjects referenced;
  FolderFinds finds;
  /// A stop is no failure of the folder being walked, so it reaches the caller in its own words.
  std::optional<CoreError> stopped;
};

/// A folder that went away, or was replaced by something else, since its parent was listed: a walk passes over it.
bool is_gone(const CoreError& error) {
  return error.is_not_found() || error.is(std::errc::not_a_directory) ||
         error.is(std::errc::too_many_symbolic_link_levels);
}

/// Where a walk of one thread would meet a folder, compared as sequences, and what was found in it.
using PlacedFinds = std::pair<std::vector<std::uint32_t>, FolderFinds>;

/// The finds that each worker of a walk gathered, as one list in the order of a walk of one thread.
std::vector<PlacedFinds> in_walk_order(std::vector<std::vector<PlacedFinds>> parts) {
  std::vector<PlacedFinds> all;
  for (auto& part : parts) std::ranges::move(part, std::back_inserter(all));
  std::ranges::sort(all, {}, &PlacedFinds::first);
  return all;
}

/// The entries of a folder that a shared walk reached, or none when it went away since its parent was listed, or when
/// it may not be read: a folder of another user's, as a world that a server run by another user saved. That one is
/// told of, and the rest is measured all the same.
Result<std::optional<std::vector<os::InspectedEntry>>> entries_of(const os::SharedFolder& visited,
                                                                  std::vector<Path>& unreadable) {
  auto entries = visited.folder ? visited.folder->inspect_entries()
                                : Result<std::vector<os::InspectedEntry>>(fail(visited.folder.error()));
  if (!entries && !visited.place.empty()) {
    if (is_gone(entries.error())) return std::nullopt;
    if (entries.error().is(std::errc::permission_denied)) {
      unreadable.push_back(visited.path);
      return std::nullopt;
    }
  }
  return TRY(std::move(entries));
}

/// What one walk learns on its way.
struct Walk {
  const Path& data_directory;
  const std::vector<Instance>& instances;
  /// None for the clean-up of chosen candidates, which is neither stopped nor remembered.
  const StopCheck* stop;

  Report report;
  /// Whose bytes are counted, by index: the instances' folders, then the leftover folders.
  std::vector<Path> owners;
  Path store_folder = data_directory / store_objects_folder;
  /// A temporary file of the downloads older than this was left by a download that will never finish.
  Time abandoned_before = WallClock::now() - abandoned_after;
  StoreObjects store;
  IdentitySet linked;
  IdentitySet seen;
  ReferencedObjects referenced;
  Inspections previous;
  Inspections next;

  /// A stop is no failure of the folder being walked, so it reaches the caller in its own words.
  std::optional<CoreError> stopped;
  /// A walk asks for a stop at each folder and every so many entries, since every thread of it asks the same launcher.
  static constexpr std::size_t stop_interval = 64;

  Result<> check_stop(std::optional<CoreError>& stopped_here) const {
    if (!stop) return {};
    auto going_on = (*stop)();
    if (!going_on) stopped_here = going_on.error();
    return going_on;
  }
  Result<> check_stop() { return check_stop(stopped); }

  /// The downloads' folder, which holds the store, is walked with the rest of the data directory.
  Result<> check_downloads() {
    const auto folder = data_directory / content_folder;
    if (!TRY(os::find_entry(folder).context("Could not read the folder {}", folder))) return {};
    TRY(reject_symlinked_path(folder));
    if (TRY(os::find_entry(store_folder).context("Could not read the folder {}", store_folder))) {
      TRY(reject_symlinked_path(store_folder));
    }
    return {};
  }

  /// The folders are shared by a worker for each core, whatever their depth; each worker adds up what it met on its
  /// own, and what hangs on the order is added up once, in the order of a walk of one thread. The walk of the data
  /// directory learns the store's objects too, before any meeting is settled.
  Result<> walk_root(const Path& root) {
    TRY(reject_symlinked_path(root));
    const auto is_outside = root != data_directory;
    const auto workers = one_per_core();
    std::vector<Tally> tallies(workers.count);
    std::vector<std::vector<PlacedFinds>> finds(workers.count);
    auto listed = os::walk_folders_shared(
        root, workers, [&](const os::SharedFolder& visited) -> Result<std::vector<std::string>> {
          std::vector<std::string> subfolders;
          auto& tally = tallies[visited.worker];
          const auto entries = TRY(entries_of(visited, tally.unreadable));
          if (!entries) return subfolders;
          FolderVisitor part{*this, is_outside, *visited.folder, tally};
          for (const auto& [name, info] : *entries) {
            TRY(part.visit({visited.path, 0, name, info}));
            if (info.is_directory()) subfolders.push_back(name);
          }
          // In name order, so that what is met first does not hang on the file system's listing.
          std::ranges::sort(subfolders);
          if (!tally.finds.meetings.empty() || !tally.finds.objects.empty()) {
            finds[visited.worker].emplace_back(std::vector(visited.place.begin(), visited.place.end()),
                                               std::exchange(tally.finds, {}));
          }
          return subfolders;
        });
    for (auto& tally : tallies) {
      if (tally.stopped && !stopped) stopped = tally.stopped;
    }
    if (!listed && stopped) return fail(*stopped);
    TRY(std::move(listed).context("Cannot inspect {}", root));

    for (auto& tally : tallies) add_up(std::move(tally));
    auto ordered = in_walk_order(std::move(finds));
    // A file with two names in the store is known by the one that a walk of one thread meets first.
    for (auto& [_, found] : ordered) {
      for (auto& [identity, object] : found.objects) store.try_emplace(identity, std::move(object));
    }
    for (const auto& [_, found] : ordered) {
      for (const auto& meeting : found.meetings) meet(meeting);
    }
    return {};
  }

  /// The entries of one folder, by one thread. It reads only what the walk settled before it began.
  struct FolderVisitor {
    const Walk& walk;
    bool is_outside;
    const os::OpenFolder& open;
    Tally& tally;

    FolderVisitor(const Walk& walk, bool is_outside, const os::OpenFolder& open, Tally& tally)
        : walk(walk), is_outside(is_outside), open(open), tally(tally) {
      tally.instances.resize(walk.owners.size());
    }

    /// Of the folder being walked: its category, the instance whose files it holds, and whether it is one of the
    /// downloads' or of the store's.
    std::uint64_t folder_number = std::uint64_t(-1);
    std::string_view folder_category;
    std::optional<std::size_t> folder_owner;
    bool in_downloads = false;
    bool in_store_folder = false;
    std::size_t unasked = 0;

    void enter_folder(const os::TreeEntry& entry) {
      folder_number = entry.folder_number;
      if (is_outside) {
        folder_category = "Instances";
      } else {
        // The categories are folders, so every file of a folder falls in the category of the folder's own path.
        const auto relative = entry.folder.lexically_relative(walk.data_directory).generic_string();
        folder_category = relative == "." ? classify_storage_path("") : classify_storage_path(relative + "/");
        in_downloads = is_within(entry.folder, walk.data_directory / content_folder);
        in_store_folder = is_within(entry.folder, walk.store_folder);
      }
      folder_owner.reset();
      for (std::size_t index = 0; index < walk.owners.size(); ++index) {
        if (is_within(entry.folder, walk.owners[index])) {
          folder_owner = index;
          break;
        }
      }
    }

    /// The file that a link reaches, when it is within the store.
    std::optional<os::FileInfo> linked_object(const Path& link) const {
      const auto target = os::read_link(link);
      if (!target) return std::nullopt;
      const auto reached = (link.parent_path() / *target).lexically_normal();
      if (!is_within(reached, walk.store_folder)) return std::nullopt;
      auto info = os::file_info(link);
      if (!info || !info->is_file()) return std::nullopt;
      return *info;
    }

    Result<> visit(const os::TreeEntry& entry) {
      // Asked at each folder and every so many entries, since every thread of the walk asks the same launcher.
      const bool is_new_folder = entry.folder_number != folder_number;
      if (is_new_folder || ++unasked == stop_interval) {
        unasked = 0;
        TRY(walk.check_stop(tally.stopped));
      }
      if (is_new_folder) enter_folder(entry);

      std::optional<os::FileInfo> followed;
      if (entry.info.is_link()) {
        followed = linked_object(entry.path());
        if (!followed) return {};
      } else if (entry.info.is_file()) {
        // What a download that the system cut short, by a kill or a power loss, left goes: its destructor never ran.
        if (in_downloads && is_temporary_name(entry.name) && entry.info.modified <= walk.abandoned_before) {
          auto removed = open.remove_file(std::string(entry.name));
          if (!removed && !removed.error().is_not_found()) {
            return fail(removed.error().wrapped_in(fmt::format("Could not remove {}", entry.path())));
          }
          return {};
        }
        // Only a regular file can be an object: anything else would fail every inspection of it.
        if (in_store_folder) {
          tally.finds.objects.emplace_back(FileIdentity::of(entry.info),
                                           StoreObject{entry.path(), entry.info.size, entry.info.link_count});
        }
        if (!walk.report.cleanup_paused && is_bookkeeping_file(entry.folder, entry.name)) {
          TRY(collect_referenced_objects(entry.folder, entry.name, tally.referenced));
        }
      } else {
        return {};
      }
      const auto& info = followed ? *followed : entry.info;
      const auto identity = FileIdentity::of(info);

      // A file with one name, reached through no link and under the data directory alone, is met once, unless it is
      // an object: only the others wait for the parts to be added up, which spares a look-up for nearly every file
      // of a large world.
      if (info.link_count > 1 || followed || in_store_folder || is_outside) {
        tally.finds.meetings.push_back({identity,
                                        info.size,
                                        folder_category,
                                        folder_owner,
                                        in_store_folder && !followed ? std::optional(entry.path()) : std::nullopt});
        return {};
      }
      tally.total_bytes += info.size;
      tally.categories[folder_category] += info.size;
      if (folder_owner) tally.instances[*folder_owner].second += info.size;
      return {};
    }
  };

  void add_to_category(std::string_view category, std::uint64_t bytes) {
    const auto found = report.categories.find(category);
    if (found != report.categories.end()) {
      found->second += bytes;
    } else {
      report.categories.emplace(category, bytes);
    }
  }

  void add_up(Tally tally) {
    report.total_bytes += tally.total_bytes;
    report.shared_savings_bytes += tally.shared_savings_bytes;
    for (const auto& [category, bytes] : tally.categories) add_to_category(category, bytes);
    for (std::size_t index = 0; index < tally.instances.size(); ++index) {
      add_to_owner(index, tally.instances[index].first, tally.instances[index].second);
    }
    referenced.merge(tally.referenced);
    std::ranges::move(tally.unreadable, std::back_inserter(report.unreadable));
  }

  void add_to_owner(std::size_t index, std::uint64_t shared_bytes, std::uint64_t private_bytes) {
    if (index < report.instances.size()) {
      report.instances[index].shared_bytes += shared_bytes;
      report.instances[index].private_bytes += private_bytes;
    } else {
      report.leftovers[index - report.instances.size()].bytes += shared_bytes + private_bytes;
    }
  }

  /// In the order of a walk of one thread: the first to meet a file counts it.
  void meet(const Meeting& meeting) {
    const auto object = store.find(meeting.identity);
    const bool in_store = object != store.end();
    const bool is_linked = in_store && meeting.store_path != object->second.path;
    if (is_linked) linked.insert(meeting.identity);
    const bool is_repeat = !seen.insert(meeting.identity).second;
    if (is_repeat) {
      if (in_store) report.shared_savings_bytes += meeting.size;
    } else {
      report.total_bytes += meeting.size;
      add_to_category(in_store ? "Shared downloads" : meeting.category, meeting.size);
    }
    if (meeting.owner) {
      if (is_linked) {
        add_to_owner(*meeting.owner, meeting.size, 0);
      } else if (!is_repeat) {
        add_to_owner(*meeting.owner, 0, meeting.size);
      }
    }
  }

  Result<> measure() {
    if (stop) {
      TRY(check_stop());
      previous = load_storage_inspections(data_directory);
      TRY(check_stop());
    }
    TRY(reject_symlinked_path(data_directory));
    report.root = data_directory;
    report.available_bytes =
        TRY(os::available_space(data_directory).context("Could not read the free space of {}", data_directory));
    for (const auto& instance : instances) {
      report.instances.push_back({instance.id, instance.name, 0, 0});
      owners.push_back(instance.directory);
    }
    report.cleanup_paused = TRY(is_pack_install_pending(data_directory));
    report.leftovers = TRY(find_leftover_folders(data_directory, instances));
    for (const auto& leftover : report.leftovers) owners.push_back(leftover.path);

    TRY(check_downloads());
    TRY(walk_root(data_directory));
    for (const auto& instance : instances) {
      if (!is_within(instance.directory, data_directory)) TRY(walk_root(instance.directory));
    }
    for (const auto& leftover : report.leftovers) {
      if (!is_within(leftover.path, data_directory)) TRY(walk_root(leftover.path));
    }

    std::ranges::sort(report.unreadable);
    if (is_cleanup_offered(report)) {
      const auto unused = TRY(select_unused_objects(data_directory, store, linked, referenced, stop));
      const auto run = stop ? InspectionRun{&previous, &next, stop} : InspectionRun{};
      TRY(inspect_candidates_parallel(data_directory, unused, report, run));
    }
    std::ranges::stable_sort(report.instances, std::greater(), [](const InstanceUsage& usage) {
      return usage.private_bytes + usage.shared_bytes;
    });

    if (stop) {
      TRY(check_stop());
      // The stored answers are a cache: a failure to keep them only costs a fresh look next time.
      if (is_cleanup_offered(report) && next != previous) save_storage_inspections(data_directory, next).ignore();
    }
    return {};
  }
};

Result<Report> walk_storage(const Path& data_directory, const std::vector<Instance>& instances, const StopCheck* stop) {
  Walk walk{data_directory, instances, stop};
  TRY(walk.measure());
  return std::move(walk.report);
}

}  // namespace

Result<Report> refresh_storage_report(const Path& data_directory, const std::vector<Instance>& instances,
                                      const StopCheck& stop) {
  auto report = TRY(walk_storage(data_directory, instances, &stop));
  TRY(scan_unused_storage(data_directory, report, {.stop = &stop}));

  if (const auto path = resolve_managed_path(data_directory, report_file)) {
    write_json_file(*path, report, json::Style::compact, Durability::unflushed).ignore();
  }
  return report;
}

Result<std::vector<std::string>> refresh_storage_inspection(const Path& data_directory,
                                                            const std::vector<Instance>& instances,
                                                            std::uint32_t retention_days, const StopCheck& stop) {
  const auto report = TRY(walk_storage(data_directory, instances, &stop));
  const auto expired = TRY(scan_unused_storage(data_directory, report, {.expiring = retention_days, .stop = &stop}));

  // Checked again just before deletion, since an object may have changed in the time it stayed unused.
  std::vector<std::string> names;
  for (const auto& [name, kind] : expired) {
    TRY(stop());
    const auto object = TRY(sha512_object_path(data_directory, name));
    const bool can_come_back = kind == CleanupKind::archives ? TRY(detect_pack_archive(object))
                                                             : TRY(read_mod_source(data_directory, name)) &&
                                                                   TRY(hash_object_interruptibly(object, stop)) == name;
    if (can_come_back) names.push_back(name);
  }
  return names;
}

Result<Report> inspect_storage(const Path& data_directory, const std::vector<Instance>& instances) {
  return walk_storage(data_directory, instances, nullptr);
}

Result<CleanupOutcome> remove_cached_objects(const Path& data_directory, const std::vector<Instance>& instances,
                                             CleanupKind kind, std::vector<std::string> chosen) {
  const auto report = TRY(inspect_storage(data_directory, instances));
  if (!report.unreadable.empty()) {
    return fail(
        "Nothing was cleaned, as {} could not be read and may hold what keeps a cached file in use. Make it readable, "
        "or move it out of the data folder, then try again",
        report.unreadable.front());
  }
  retain_current_candidates(chosen, (kind == CleanupKind::archives ? report.archives : report.mods).candidates);
  CleanupOutcome outcome;
  for (const auto& name : chosen) {
    outcome.removed_bytes += TRY(delete_shared_object(data_directory, name));
    ++outcome.removed_files;
  }
  return outcome;
}

std::optional<Report> load_cached_storage_report(const Path& data_directory) {
  const auto path = resolve_managed_path(data_directory, report_file);
  if (!path) return std::nullopt;
  auto report = read_json_file<Report>(*path);
  if (!report || !*report) return std::nullopt;
  // The file may have come along with a copy of another installation's folder.
  if ((**report).root.lexically_normal() != data_directory.lexically_normal()) return std::nullopt;
  return std::move(**report);
}

std::string_view classify_storage_path(std::string_view relative) {
  constexpr std::pair<std::string_view, std::string_view> categories[] = {
      {"cache/content/", "Shared downloads"},
      {"cache/libraries/", "Libraries"},
      {"cache/assets/", "Assets"},
      {"runtimes/", "Java runtimes"},
      {"games/", "Instances"},
  };
  for (const auto& [prefix, category] : categories) {
    if (relative.starts_with(prefix)) return category;
  }
  return "Launcher and other files";
}

void retain_current_candidates(std::vector<std::string>& chosen, const std::vector<std::string>& candidates) {
  // A name chosen twice is deleted once: the second deletion would find nothing and fail the whole clean-up.
  std::unordered_set<std::string_view> current(candidates.begin(), candidates.end());
  std::erase_if(chosen, [&](const std::string& name) { return current.erase(name) == 0; });
}

}  // namespace velmor
