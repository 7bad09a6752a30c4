/*
 * Works out which releases must be added so that the chosen ones can run, using a queue of
 * candidates that grows while it is worked off. A candidate that passes the checks against game,
 * loader and installed content is recorded under its project, and its required dependencies are
 * queued in turn. A version id is binding, while a bare project id leads to a choice that a
 * binding one may replace. Leftovers of replaced choices are therefore dropped before the whole is
 * checked for conflicts. The lookups assume that the maps of the context agree, as
 * build_dependency_context makes them.
 */
#include "catalog/resolver.h"

#include <algorithm>
#include <queue>
#include <set>

namespace velmor {
namespace {

// 512 new releases are accepted and the 513th fails; installed ones do not count.
constexpr std::size_t max_new_versions = 512;

// The comparison is exact, so "Required" with a capital is not followed.
bool is_required(const Dependency& dependency) { return dependency.dependency_type == "required"; }
bool is_incompatible(const Dependency& dependency) { return dependency.dependency_type == "incompatible"; }

/// The player knows installed content by its file name.
const std::string& version_label(const Version& version) {
  return version.files.empty() ? version.name : version.files.front().filename;
}

// The result points into the map and stays valid only while that entry exists; null means there is
// none.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

Result<> check_project(const Dependency& dependency, const Version& version) {
  // Without a project id the version's own is used on both sides, so the check passes.
  if (dependency.project_id.value_or(version.project_id) != version.project_id) {
    return fail("Dependency project/version mismatch");
  }
  return {};
}

/// One call: a breadth-first walk from the roots, then a sweep for orphans, then a check of the whole.
class Resolution {
 public:
  Resolution(const DependencyContext& installed, const VersionSource& source, std::string_view game_version,
             std::string_view loader)
      : installed_(installed), source_(source), game_version_(game_version), loader_(loader) {}

  Result<std::vector<Version>> run(const std::vector<Version>& roots) {
    for (const auto& root : roots) {
      // The roots are settled before anything is expanded, so a root that needs another root's
      // project causes no listing.
      queue_.push({root, Claim::pinned});
      settled_projects_.insert(root.project_id);
    }
    // The candidate is popped only after `expand`, which holds a reference to it. Pushing more
    // meanwhile is allowed, since the deque under the queue keeps references to its elements
    // valid.
    for (; !queue_.empty(); queue_.pop()) TRY(expand(queue_.front()));
    // This must come before `validate`, or a leftover of a replaced pick could fail the plan with
    // a conflict of its own.
    prune_unreachable(roots);
    TRY(validate());

    std::vector<Version> additions;
    for (auto& [project, version] : resolved_) {
      // Installed releases stay in `resolved_` until here because their needs and conflicts count
      // too. The move empties the entries, so `run` serves one call per object.
      if (!is_installed(version)) additions.push_back(std::move(version));
    }
    return additions;
  }

 private:
  enum class Claim {
    /// This very release is asked for.
    pinned,
    /// Chosen from a listing; it gives way to a pin.
    picked,
  };

  struct Candidate {
    Version version;
    Claim claim;
  };

  bool is_installed(const Version& version) const { return installed_.project_by_version.contains(version.id); }

  Result<> expand(const Candidate& candidate) {
    const auto& version = candidate.version;
    TRY(check_version_compatible(version, game_version_, loader_));
    TRY(check_installed_conflicts(installed_, version));

    // A pin for another release of the project decides: a pick is dropped quietly, a second pin is
    // an error.
    if (const auto* pin = find_in(pins_, version.project_id); pin && *pin != version.id) {
      if (candidate.claim == Claim::picked) return {};
      return fail("Conflicting versions are required for {}", version_label(version));
    }
    // The pin is noted before the visited check. If b-1 was picked first and is pinned later, the
    // next line returns early, and without this entry a later pin of b-2 would replace b-1 instead
    // of failing.
    if (candidate.claim == Claim::pinned) pins_.emplace(version.project_id, version.id);
    // This is what ends cycles: a release is expanded at most once.
    if (!visited_.insert(version.id).second) return {};
    if (!is_installed(version) && ++new_versions_ > max_new_versions) {
      return fail("Dependency graph exceeds supported size");
    }

    // Assigning replaces an earlier pick of the project when a pin arrives; the needs of that pick
    // remain until the sweep.
    resolved_.insert_or_assign(version.project_id, version);
    settled_projects_.insert(version.project_id);
    for (const auto& dependency : version.dependencies) {
      if (is_required(dependency)) TRY(require(version, dependency));
    }
    return {};
  }

  Result<> require(const Version& dependent, const Dependency& dependency) {
    // The version id takes precedence when both ids are given; the project id then serves only to
    // check the release found.
    if (dependency.version_id) return require_version(dependency);
    if (dependency.project_id) return require_project(dependent, dependency);
    return fail(
        "A required dependency has no Modrinth project or version ID; this version cannot be installed automatically");
  }

  Result<> require_version(const Dependency& dependency) {
    auto version = TRY(find_version(*dependency.version_id));
    TRY(check_project(dependency, version));
    queue_.push({std::move(version), Claim::pinned});
    return {};
  }

  Result<Version> find_version(const std::string& id) {
    if (const auto* project = find_in(installed_.project_by_version, id)) {
      // The result of `find` is used unchecked: an id in `project_by_version` must have its
      // release in the list of that project.
      return *std::ranges::find(installed_.versions_by_project.at(*project), id, &Version::id);
    }
    if (const auto* known = find_in(fetched_, id)) return *known;
    const auto version = TRY(source_.fetch_version(id));
    return fetched_[id] = version;
  }

  Result<> require_project(const Version& dependent, const Dependency& dependency) {
    const auto& project = *dependency.project_id;
    // The project is settled as soon as it is first asked for, before its release is expanded, so
    // a second need for it does not list again.
    if (!settled_projects_.insert(project).second) return {};
    if (const auto* installed = find_in(installed_.versions_by_project, project)) {
      return use_installed(dependent, *installed);
    }

    const auto listed = TRY(source_.list_versions(project, game_version_, loader_));
    if (listed.empty()) return fail("Required dependency has no compatible version");
    // The first listed "release" wins, else the first entry of any type. For b-2 (beta) and b-1
    // (release) the pick is b-1; with no stable entry it is the front.
    const auto stable = std::ranges::find(listed, "release", &Version::version_type);
    const auto& pick = stable == listed.end() ? listed.front() : *stable;
    TRY(check_project(dependency, pick));
    queue_.push({pick, Claim::picked});
    return {};
  }

  Result<> use_installed(const Version& dependent, const std::vector<Version>& installed) {
    if (installed.size() == 1) {
      // An installed release is pinned, so a pin of another version is a conflict, and it is
      // expanded like the rest so that its own needs are met.
      queue_.push({installed.front(), Claim::pinned});
      return {};
    }
    std::vector<std::string> labels;
    for (const auto& version : installed) labels.push_back(version_label(version));
    return fail(
        "{} requires a project with multiple installed versions: {}. Choose one version in the instance Content tab.",
        version_label(dependent),
        join(labels, ", "));
  }

  /// The resolved release that a dependency names.
  const Version* find_resolved(const Dependency& dependency) const {
    if (!dependency.version_id) return dependency.project_id ? find_in(resolved_, *dependency.project_id) : nullptr;
    // The map is keyed by project, so a version id needs a scan. Another release of the same
    // project does not match.
    for (const auto& [project, version] : resolved_) {
      if (version.id == *dependency.version_id) return &version;
    }
    return nullptr;
  }

  /// A pick that a pin replaced may have left dependencies behind that nothing needs any more.
  void prune_unreachable(const std::vector<Version>& roots) {
    std::set<std::string> reached;
    // `at` finds an entry for each root: a root is pinned, and had it not been recorded the walk
    // would have failed.
    for (const auto& root : roots) mark_reachable(resolved_.at(root.project_id), reached);
    std::erase_if(resolved_, [&](const auto& pair) { return !reached.contains(pair.first); });
  }

  void mark_reachable(const Version& version, std::set<std::string>& reached) const {
    // Marking before descending stops the recursion on cycles.
    if (!reached.insert(version.project_id).second) return;
    for (const auto& dependency : version.dependencies) {
      const auto* needed = is_required(dependency) ? find_resolved(dependency) : nullptr;
      if (needed) mark_reachable(*needed, reached);
    }
  }

  // Installed content counts even if the walk never touched it, so a new release that rejects an
  // installed one is noticed.
  bool is_present(const Dependency& dependency) const {
    if (find_resolved(dependency)) return true;
    if (dependency.version_id) return installed_.project_by_version.contains(*dependency.version_id);
    return dependency.project_id && installed_.versions_by_project.contains(*dependency.project_id);
  }

  // Conflicts within the selection are judged only now, since a rejected pick may have been
  // replaced during the walk.
  Result<> validate() const {
    for (const auto& [project, version] : resolved_) {
      for (const auto& dependency : version.dependencies) {
        if (is_required(dependency) && !is_present(dependency)) {
          return fail("{} has an unresolved required dependency", version.name);
        }
        if (is_incompatible(dependency) && is_present(dependency)) {
          return fail("{} conflicts with another selected mod", version.name);
        }
      }
    }
    return {};
  }

  // The context, the source and the text behind the two views are borrowed and must outlive the
  // object.
  const DependencyContext& installed_;
  const VersionSource& source_;
  std::string_view game_version_;
  std::string_view loader_;

  std::queue<Candidate> queue_;
  /// Projects for which no release needs to be picked any more.
  std::set<std::string> settled_projects_;
  /// The pinned version id, by project.
  std::map<std::string, std::string> pins_;
  std::set<std::string> visited_;
  std::map<std::string, Version> fetched_;
  /// By project.
  std::map<std::string, Version> resolved_;
  // Counts releases expanded, including picks that are replaced later.
  std::size_t new_versions_ = 0;
};

}  // namespace

DependencyContext build_dependency_context(std::vector<Version> installed) {
  DependencyContext context;
  for (auto& version : installed) {
    // A release id that occurs twice is taken once; the second copy adds neither a list entry nor
    // its rejections.
    if (!context.project_by_version.emplace(version.id, version.project_id).second) continue;
    for (const auto& dependency : version.dependencies) {
      if (!is_incompatible(dependency)) continue;
      // With both ids present only that version is rejected, not the whole project.
      if (dependency.version_id) {
        context.incompatible_versions[*dependency.version_id] = version_label(version);
      } else if (dependency.project_id) {
        context.incompatible_projects[*dependency.project_id] = version_label(version);
      }
    }
    // The list is created just before it gets its first entry, which keeps it from being empty.
    // The move comes last, because the labels above still read the release.
    auto& of_project = context.versions_by_project[version.project_id];
    of_project.push_back(std::move(version));
  }
  return context;
}

Result<> check_installed_conflicts(const DependencyContext& context, const Version& candidate) {
  const auto* installed = find_in(context.versions_by_project, candidate.project_id);
  // A candidate that is itself installed passes; any other release of an installed project is
  // refused.
  if (installed && std::ranges::count(*installed, candidate.id, &Version::id) == 0) {
    return fail("{} requires a different version than the installed {}.",
                version_label(candidate),
                version_label(installed->front()));
  }
  // This covers only what installed content rejects. What the candidate rejects is left to
  // `validate`.
  const auto* objector = find_in(context.incompatible_projects, candidate.project_id);
  if (!objector) objector = find_in(context.incompatible_versions, candidate.id);
  if (objector) return fail("{} conflicts with the installed {}.", version_label(candidate), *objector);
  return {};
}

Result<std::vector<Version>> resolve_dependencies(const DependencyContext& context, const VersionSource& source,
                                                  const std::vector<Version>& roots, std::string_view game_version,
                                                  std::string_view loader) {
  return Resolution(context, source, game_version, loader).run(roots);
}

Result<std::vector<Version>> resolve_dependencies(const DependencyContext& context, const VersionSource& source,
                                                  std::string_view version_id, std::string_view game_version,
                                                  std::string_view loader) {
  // The fetched release becomes an ordinary root, so it is pinned and goes through the same
  // checks.
  const auto root = TRY(source.fetch_version(version_id));
  return resolve_dependencies(context, source, std::vector{root}, game_version, loader);
}

}  // namespace velmor
