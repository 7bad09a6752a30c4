/*
 * Finds, previews and applies new releases for an instance's mods. Each of these operations
 * resolves the instance and its loader, scans the mods folder, and hands the scan to the catalogue
 * checks or to the planner. Applying scans and plans afresh instead of taking over the preview's
 * plan, then compares the dependency ids with those the player saw. It holds the instance's guard
 * throughout, but the installation lock only for the last comparison of the folder and the swap of
 * files.
 */
#include "launcher/mod_updates.h"

#include <set>

#include "catalog/curseforge/client.h"
#include "catalog/modrinth/client.h"
#include "content/details/details_cache.h"
#include "content/install/fetch.h"
#include "content/inventory/entries.h"
#include "content/scan.h"
#include "content/store/downloads.h"
#include "content/updates/journal.h"
#include "files/managed_path.h"
#include "launcher/content_index.h"
#include "launcher/instances.h"
#include "launcher/locks.h"
#include "os/process.h"

namespace velmor {

template <>
constexpr auto json::fields<ModUpdatePreview> = json::record(
    "ModUpdatePreview",  //
    json::field<&ModUpdatePreview::dependencies>("dependencies"), json::field<&ModUpdatePreview::manual>("manual"));
VELMOR_JSON_RECORD(ModUpdatePreview);

namespace {

/// The instance and the loader name its releases are asked for with. Without a loader there is nothing to update, and
/// the player is told so before any other complaint.
struct Target {
  Instance instance;
  std::string loader;
};

Result<Target> find_target(Launcher& launcher, Uuid id) {
  auto instance = TRY(find_instance(launcher, id));
  auto loader = std::string(TRY(modrinth_loader_name(instance.loader)));
  return Target{std::move(instance), std::move(loader)};
}

// The library lock covers only making sure of the folder and listing it. It is gone before the
// scan, which may ask Modrinth about hashes and would otherwise hold up other users of the library
// for that long. A failure inside the lambda is kept in `files` and returned by the TRY at the
// end.
Result<ModScan> scan_mods(Launcher& launcher, const Instance& instance) {
  const auto files = [&]() -> Result<std::vector<ContentFileEntry>> {
    const auto library = launcher.library.lock();
    TRY(library->ensure_content_directory(instance.id, ContentKind::mod));
    return list_owned_content(instance, ContentKind::mod);
  }();
  const auto identify = [&](const std::vector<std::string>& hashes) {
    return resolve_provider_identities(launcher, ModrinthClient(launcher.net), hashes);
  };
  const PlanningServices services{
      launcher.data_directory, launcher.net, *launcher.verification, *launcher.content_hashes, identify};
  return scan_mods_for_update(services, instance, TRY(files));
}

/// Both catalogues; CurseForge's only when it could be opened.
struct Catalogues {
  explicit Catalogues(const NetClient& net) : modrinth(net), curseforge(new_curseforge_client(net)) {}

  // A CurseForge client that could not be opened is passed on as its error, so the Modrinth side
  // stays usable. Otherwise the result points into this object, which therefore has to outlive its
  // use.
  UpdateSources sources() const {
    if (!curseforge) return {modrinth, fail(curseforge.error())};
    return {modrinth, &*curseforge};
  }

  ModrinthClient modrinth;
  Result<CurseForgeClient> curseforge;
};

Result<std::vector<Version>> plan_updates(Launcher& launcher, const Instance& instance,
                                          const std::vector<ScannedMod>& mods,
                                          const std::vector<Selection>& selections) {
  const ModrinthClient modrinth(launcher.net);
  std::optional<CurseForgeClient> curseforge;
  // CurseForge is opened only when a selection needs it, and here a failure ends the planning,
  // unlike in Catalogues. Without such a selection the planner gets a null client.
  if (selects_curseforge_release(selections)) curseforge = TRY(new_curseforge_client(launcher.net));
  return plan_mod_updates(modrinth, curseforge ? &*curseforge : nullptr, instance, mods, selections);
}

/// What the player reviewed must be what is installed: the preview is a promise.
Result<> check_reviewed_dependencies(const std::vector<Version>& plan, const std::vector<Selection>& selections,
                                     const std::vector<std::string>& reviewed) {
  std::set<std::string> planned;
  for (const auto& dependency : planned_dependencies(plan, selections)) planned.insert(dependency.id);
  // Compared as sets, so order and repeats do not count: reviewed ids b, a, a match a plan with a
  // and b. A plan that needs a, b and c fails, and so does one that needs only a.
  if (planned != std::set(reviewed.begin(), reviewed.end())) {
    return fail("Required dependencies changed. Review the updates again.");
  }
  return {};
}

}  // namespace

Result<ModUpdateCheck> find_mod_updates(Launcher& launcher, Uuid id) {
  const auto target = TRY(find_target(launcher, id));
  const auto scan = TRY(scan_mods(launcher, target.instance));
  const Catalogues catalogues(launcher.net);
  return check_mod_updates(scan, catalogues.sources(), target.instance.game_version, target.loader);
}

Result<ModVersions> list_installed_mod_versions(Launcher& launcher, Uuid id, std::string_view filename) {
  const auto target = TRY(find_target(launcher, id));
  const auto scan = TRY(scan_mods(launcher, target.instance));
  const Catalogues catalogues(launcher.net);
  return list_mod_versions(scan, filename, catalogues.sources(), target.instance.game_version, target.loader);
}

Result<ModUpdatePreview> preview_selected_mod_updates(Launcher& launcher, Uuid id,
                                                      const std::vector<Selection>& selections) {
  const auto [instance, loader] = TRY(find_target(launcher, id));
  const auto scan = TRY(scan_mods(launcher, instance));
  const auto plan = TRY(plan_updates(launcher, instance, scan.mods, selections));

  ModUpdatePreview preview{.dependencies = planned_dependencies(plan, selections)};
  const auto ids = TRY(manual_curseforge_file_ids(plan));
  // A plan without manual CurseForge files skips this, so its preview does not depend on opening
  // that client here.
  if (!ids.empty()) {
    const auto client = TRY(new_curseforge_client(launcher.net));
    const auto files = TRY(client.fetch_curseforge_files(ids));
    preview.manual = TRY(collect_manual_downloads(client, files, launcher.data_directory));
  }
  return preview;
}

Result<> apply_selected_mod_updates(Launcher& launcher, Uuid id, const std::vector<Selection>& selections,
                                    const std::vector<std::string>& dependencies) {
  // Held until the function returns, so ordinary changes of this instance are refused through the
  // download, the swap and the reindexing.
  const auto use = TRY(acquire_instance_guard(launcher, id, ContentKind::mod));
  const auto [instance, loader] = TRY(find_target(launcher, id));
  // A program that works in the folder counts as a game here: the files would be replaced under it.
  if (is_instance_in_play(launcher, id) || os::is_folder_in_use(instance.directory)) {
    return fail("Stop Minecraft before updating its mods");
  }
  // Taken before the scan, so that a change made during the scan, the planning or the download
  // shows up in the second fingerprint. Taken after the scan, it could accept a folder that the
  // plan was not made for.
  const auto before = TRY(fingerprint_instance_content(instance, ContentKind::mod, launcher.data_directory));

  const auto scan = TRY(scan_mods(launcher, instance));
  const auto plan = TRY(plan_updates(launcher, instance, scan.mods, selections));
  TRY(check_reviewed_dependencies(plan, selections, dependencies));
  const auto files = TRY(fetch_install_files(*launcher.content_downloads, launcher.net, plan, ContentKind::mod));

  const auto names = TRY([&]() -> Result<std::vector<std::string>> {
    // acquire_instance_guard has given this lock back by now, so it can be taken again here. It
    // covers the comparison and the swap together, and ends with the lambda, before details are
    // read and the index is rebuilt.
    const std::lock_guard installation(launcher.installation);
    TRY(launcher.library.lock()->ensure_content_directory(id, ContentKind::mod));
    const auto after = TRY(fingerprint_instance_content(instance, ContentKind::mod, launcher.data_directory));
    // Nothing has been swapped yet at this point, so a mismatch costs the player only a new check.
    if (after != before) return fail("Instance content changed. Check for updates again.");
    return apply_mod_update_plan(launcher.data_directory, instance, scan.mods, selections, files);
  }());

  for (const auto& name : names) {
    // A name that does not join to a path inside the content folder is passed over; the update
    // itself already stands.
    if (const auto path = join_artifact_path(use.content_folder, name))
      launcher.mod_details->read_verified_mod_details(*path);
  }
  launcher.mod_details->save();
  // The files are in place by now, so a failed reindex is not reported as a failed update.
  reindex_instance_content(launcher, id, {ContentKind::mod}).ignore();
  return {};
}

Result<> require_no_mod_update_journal(Launcher& launcher, Uuid id) {
  return ensure_no_mod_update_journal(launcher.data_directory, id);
}

}  // namespace velmor
