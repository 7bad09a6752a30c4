#include "storage/report.h"

#include <algorithm>
#include <unordered_set>

#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/json_file.h"
#include "os/tree_walk.h"
#include "storage/inspection.h"

namespace velmor {
namespace {

constexpr std::string_view report_file = "cache/storage/report-v1.json";
constexpr std::string_view content_folder = "cache/content";
/// Every download into the store holds the gate that this work excludes; the age only spares a writer that does not.
constexpr auto abandoned_after = std::chrono::hours(1);

/// What one walk learns on its way.
struct Walk {
  const Path& data_directory;
  const std::vector<Instance>& instances;
  /// None for the clean-up of chosen candidates, which is neither stopped nor remembered.
  const StopCheck* stop;

  Report report;
  Path store_folder = data_directory / store_objects_folder;
  StoreObjects store;
  IdentitySet linked;
  IdentitySet seen;
  ReferencedObjects referenced;
  Inspections previous;
  Inspections next;

  /// Of the folder being walked: its category and the instance whose files it holds. Counted anew by each walk.
  std::uint64_t folder_number = std::uint64_t(-1);
  std::string_view folder_category;
  InstanceUsage* folder_owner = nullptr;

  /// A stop is no failure of the folder being walked, so it reaches the caller in its own words.
  std::optional<CoreError> stopped;

  Result<> check_stop() {
    if (!stop) return {};
    auto going_on = (*stop)();
    if (!going_on) stopped = going_on.error();
    return going_on;
  }

  /// What a download that the system cut short, by a kill or a power loss, left in the store: its destructor never ran.
  Result<> remove_abandoned_temporaries() {
    const auto folder = data_directory / content_folder;
    if (!TRY(os::find_entry(folder))) return {};
    TRY(reject_symlinked_path(folder));
    const auto before = WallClock::now() - abandoned_after;
    return os::walk_tree(folder, [&](const os::TreeEntry& entry) -> Result<> {
      TRY(check_stop());
      if (!entry.info.is_file() || !is_temporary_name(entry.name) || entry.info.modified > before) return {};
      if (auto removed = os::remove_file(entry.path()); !removed && !removed.error().is_not_found()) return removed;
      return {};
    });
  }

  Result<> walk_store() {
    if (!TRY(os::find_entry(store_folder))) return {};
    TRY(reject_symlinked_path(store_folder));
    return os::walk_tree(store_folder, [&](const os::TreeEntry& entry) -> Result<> {
      TRY(check_stop());
      // Only a regular file can be an object: anything else would fail every inspection of it.
      if (!entry.info.is_file()) return {};
      store.try_emplace(FileIdentity::of(entry.info), entry.path(), entry.info.size, entry.info.link_count);
      return {};
    });
  }

  Result<> walk_root(const Path& root) {
    TRY(reject_symlinked_path(root));
    const auto is_outside = root != data_directory;
    folder_number = std::uint64_t(-1);
    auto walked = os::walk_tree(root, [&](const os::TreeEntry& entry) { return visit(entry, is_outside); });
    if (!walked && stopped) return fail(*stopped);
    return std::move(walked).context("Cannot inspect {}", root);
  }

  void enter_folder(const os::TreeEntry& entry, bool is_outside) {
    folder_number = entry.folder_number;
    if (is_outside) {
      folder_category = "Instances";
    } else {
      // The categories are folders, so every file of a folder falls in the category of the folder's own path.
      const auto relative = entry.folder.lexically_relative(data_directory).generic_string();
      folder_category = relative == "." ? classify_storage_path("") : classify_storage_path(relative + "/");
    }
    folder_owner = nullptr;
    for (std::size_t index = 0; index < instances.size(); ++index) {
      if (is_within(entry.folder, instances[index].directory)) {
        folder_owner = &report.instances[index];
        break;
      }
    }
  }

  void add_to_category(std::string_view category, std::uint64_t bytes) {
    const auto found = report.categories.find(category);
    if (found != report.categories.end()) {
      found->second += bytes;
    } else {
      report.categories.emplace(category, bytes);
    }
  }

  /// The file that a link reaches, when it is an object of the store.
  std::optional<os::FileInfo> linked_object(const Path& link) const {
    const auto target = os::read_link(link);
    if (!target) return std::nullopt;
    const auto reached = (link.parent_path() / *target).lexically_normal();
    if (!is_within(reached, store_folder)) return std::nullopt;
    auto info = os::file_info(link);
    if (!info || !info->is_file()) return std::nullopt;
    return *info;
  }

  Result<> visit(const os::TreeEntry& entry, bool is_outside) {
    TRY(check_stop());
    if (entry.folder_number != folder_number) enter_folder(entry, is_outside);

    std::optional<os::FileInfo> followed;
    if (entry.info.is_link()) {
      followed = linked_object(entry.path());
      if (!followed) return {};
    } else if (entry.info.is_file()) {
      if (!report.cleanup_paused && is_bookkeeping_file(entry.folder, entry.name)) {
        TRY(collect_referenced_objects(entry.folder, entry.name, referenced));
      }
    } else {
      return {};
    }
    const auto& info = followed ? *followed : entry.info;
    const auto identity = FileIdentity::of(info);

    const auto object = store.find(identity);
    const bool in_store = object != store.end();
    const bool is_linked = in_store && object->second.path != entry.path();
    if (is_linked) linked.insert(identity);
    // A file with one name, reached through no link and under the data directory alone, is met once: only the others
    // are remembered, which spares a look-up for nearly every file of a large world.
    const bool may_repeat = info.link_count > 1 || followed || in_store || is_outside;
    const bool is_repeat = may_repeat && !seen.insert(identity).second;

    if (is_repeat) {
      if (in_store) report.shared_savings_bytes += info.size;
    } else {
      report.total_bytes += info.size;
      add_to_category(in_store ? "Shared downloads" : folder_category, info.size);
    }
    if (folder_owner) {
      if (is_linked) {
        folder_owner->shared_bytes += info.size;
      } else if (!is_repeat) {
        folder_owner->private_bytes += info.size;
      }
    }
    return {};
  }

  Result<> measure() {
    if (stop) {
      TRY(check_stop());
      previous = load_storage_inspections(data_directory);
      TRY(check_stop());
    }
    TRY(reject_symlinked_path(data_directory));
    report.root = data_directory;
    report.available_bytes = TRY(os::available_space(data_directory));
    for (const auto& instance : instances) report.instances.push_back({instance.id, instance.name, 0, 0});
    report.cleanup_paused = TRY(is_pack_install_pending(data_directory));

    TRY(remove_abandoned_temporaries());
    TRY(walk_store());
    TRY(walk_root(data_directory));
    for (const auto& instance : instances) {
      if (!is_within(instance.directory, data_directory)) TRY(walk_root(instance.directory));
    }

    if (!report.cleanup_paused) {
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
      if (!report.cleanup_paused && next != previous) save_storage_inspections(data_directory, next).ignore();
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
