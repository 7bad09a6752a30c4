/*
 * Works out which releases an install brings along, and lists the releases that an instance could
 * use. A planning takes its cache entry from a shared table, then holds that entry's own lock
 * while it scans the folder, asks the catalogue and stores the plan. Plans and the knowledge of
 * installed mods are tied to one scan of the content and are dropped together when it no longer
 * matches or has grown too old.
 */
#include "content/install/plan.h"

#include <algorithm>

#include "catalog/curseforge/client.h"
#include "catalog/modrinth/client.h"
#include "content/install/content_packs.h"
#include "content/scan.h"
#include "net/verification.h"

namespace velmor {

template <>
constexpr auto json::fields<PlannedVersion> = json::record("PlannedVersion",
                                                           json::field<&PlannedVersion::project_id>("project_id"),
                                                           json::field<&PlannedVersion::id>("id"),
                                                           json::field<&PlannedVersion::name>("name"));
VELMOR_JSON_RECORD(PlannedVersion);

namespace {

constexpr auto cache_lifetime = 5min;
// A soft limit: when all entries are in use none can be dropped, and the table grows past it.
constexpr std::size_t max_caches = 32;
constexpr std::size_t max_plans_per_cache = 32;

Result<std::unique_ptr<VersionSource>> open_catalogue(const NetClient& net, Catalogue catalogue) {
  if (catalogue == Catalogue::modrinth) return std::make_unique<ModrinthClient>(net);
  auto client = TRY(new_curseforge_client(net));
  return std::make_unique<CurseForgeClient>(std::move(client));
}

// Gives the releases that dependencies are checked against. For Modrinth the managed mods go
// through a further scan of the installed files; for CurseForge the managed ones are the whole
// answer.
Result<std::vector<Version>> installed_mod_releases(const PlanningServices& services, const Instance& instance,
                                                    Catalogue catalogue) {
  const auto verification = TRY(load_verification_cache(services.verification, Verify::changed_files));
  auto checked = read_managed_mods(instance, services.data_directory, *verification);
  // Saved before the check's result is looked at, so that digests survive a failed check. If both
  // fail, the check's error is the one returned.
  auto saved = verification->save();
  auto managed = TRY(std::move(checked));
  TRY(std::move(saved));

  if (catalogue == Catalogue::modrinth) {
    return scan_installed_mods(
        instance, services.data_directory, managed, *verification, services.hash_cache, services.identify);
  }
  std::vector<Version> releases;
  for (auto& mod : managed) releases.push_back(std::move(mod.release));
  return releases;
}

}  // namespace

ContentChoice::ContentChoice(ContentKind kind, Catalogue catalogue, std::string_view version_id)
    : kind(kind), catalogue(catalogue), version_id(version_id) {
  if (catalogue != Catalogue::curseforge) return;
  // Brings both spellings of an id to one, so that they share a cached plan. An id that does not
  // parse stays as it was given. The parameter hides the member, hence `this->`.
  if (const auto number = parse_curseforge_id(version_id)) this->version_id = curseforge_id(*number);
}

Result<std::vector<Version>> list_fitting_versions(const NetClient& net, const Instance& instance, ContentKind kind,
                                                   Catalogue catalogue, std::string_view project) {
  // Stays empty for kinds other than mods, which need no loader.
  std::string_view loader;
  if (kind == ContentKind::mod) loader = TRY(modrinth_loader_name(instance.loader));
  const auto source = TRY(open_catalogue(net, catalogue));
  auto releases = TRY(source->list_versions(project, instance.game_version, loader));

  const auto fits = [&](const Version& release) {
    if (kind == ContentKind::mod) return check_version_compatible(release, instance.game_version, loader).has_value();
    return has_zip_artifact(kind, release) && release.lists_game_version(instance.game_version);
  };
  // Erasing keeps the catalogue's order among the releases that remain.
  std::erase_if(releases, std::not_fn(fits));
  return releases;
}

struct PlanCaches::PlanCache {
  /// The content for which the rest holds.
  std::optional<ContentScan> scan;
  // The earliest time there is, so an entry that was never filled, or was reset, is the first to
  // be evicted.
  Clock::time_point created = Clock::time_point::min();
  std::map<std::string, std::vector<Version>> plans;
  /// The installed mods; built when a mod is first planned.
  std::optional<DependencyContext> context;

  // Runs under the entry's lock, since it fills `context`. Later plans for other mods reuse that
  // context; if building it fails it stays empty, and the next call tries again.
  Result<std::vector<Version>> resolve(const PlanningServices& services, const Instance& instance,
                                       const ContentChoice& choice) {
    if (choice.kind != ContentKind::mod) {
      const auto source = TRY(open_catalogue(services.net, choice.catalogue));
      return resolve_planned_dependencies(*source, instance, choice.version_id, choice.kind);
    }
    const auto loader = TRY(modrinth_loader_name(instance.loader));
    if (!context) {
      auto installed = TRY(installed_mod_releases(services, instance, choice.catalogue));
      context = build_dependency_context(std::move(installed));
    }
    const auto source = TRY(open_catalogue(services.net, choice.catalogue));
    return resolve_dependencies(*context, *source, choice.version_id, instance.game_version, loader);
  }
};

Result<std::vector<Version>> PlanCaches::plan_content_install(const PlanningServices& services,
                                                              const Instance& instance, const ContentChoice& choice) {
  // The table is unlocked again before the entry is locked, so waiting for one planning does not
  // hold up the others. `entry` must outlive the lock taken from it, and holding it keeps the
  // entry from being evicted.
  const auto entry = acquire_plan_cache({instance.id, choice.kind, choice.catalogue});
  const auto cache = entry->lock();
  const auto scan = [&] {
    return scan_instance_content(instance, choice.kind, services.data_directory, DisabledFiles::skipped);
  };

  const auto before = TRY(scan());
  // The order of the two tests matters: a new cache has no scan, so the first is true and the
  // subtraction from `time_point::min()`, which would overflow, is not reached.
  if (cache->scan != before || Clock::now() - cache->created >= cache_lifetime) *cache = {before, Clock::now()};
  if (const auto kept = cache->plans.find(choice.version_id); kept != cache->plans.end()) return kept->second;

  auto plan = TRY(cache->resolve(services, instance, choice));
  // The catalogue requests take time, and the content may change meanwhile. A plan that mixes two
  // states must be neither returned nor kept.
  const auto after = TRY(scan());
  if (after != before) {
    *cache = {};
    return fail("Instance content changed while checking dependencies. Retry the installation.");
  }
  // A 33rd plan empties the map first. The scan and the context stay, so only catalogue requests
  // are repeated.
  if (cache->plans.size() >= max_plans_per_cache) cache->plans.clear();
  cache->plans.emplace(choice.version_id, plan);
  return plan;
}

PlanCaches::Entry PlanCaches::acquire_plan_cache(const Key& key) {
  const auto caches = caches_.lock();
  if (const auto found = caches->find(key); found != caches->end()) return found->second;

  if (caches->size() >= max_caches) {
    // An entry that only the table holds is not locked, so this never waits for a planning.
    const auto is_idle = [](const auto& pair) { return pair.second.use_count() == 1; };
    // Entries in use rank last, so the result is the idle one created earliest. If it is in use
    // after all, no entry is idle and nothing may be erased.
    const auto oldest = std::ranges::min_element(*caches, {}, [&](const auto& pair) {
      return is_idle(pair) ? pair.second->lock()->created : Clock::time_point::max();
    });
    if (is_idle(*oldest)) caches->erase(oldest);
  }
  return caches->emplace(key, std::make_shared<Guarded<PlanCache>>()).first->second;
}

}  // namespace velmor
