/*
 * An install takes the instance's guard, plans which releases are needed, downloads them, and only
 * then takes the installation lock to place the files; the caches are refreshed last. When the
 * caller names projects that must be absent, a fingerprint of the content taken before planning is
 * compared again under that lock. The functions that list manual downloads run the same planner,
 * or read a pack archive, but place nothing in an instance. A step that fails ends the operation
 * with its error.
 */
#include "launcher/content_install.h"

#include "catalog/curseforge/client.h"
#include "catalog/modrinth/client.h"
#include "content/details/details_cache.h"
#include "content/index/indexer.h"
#include "content/install/place.h"
#include "content/scan.h"
#include "launcher/content_index.h"
#include "launcher/instances.h"
#include "launcher/locks.h"
#include "packs/curseforge_pack.h"

namespace velmor {
namespace {

// Preview, install and the list of manual downloads all plan here, so they follow the same rules.
// The services refer to the launcher's own caches, so what one plan learns can serve the next.
Result<std::vector<Version>> plan_install(Launcher& launcher, const Instance& instance, const ContentChoice& choice) {
  // Hashes that the planner asks about go through the index's resolver, so planning also teaches
  // the content index.
  const auto identify = [&](const std::vector<std::string>& hashes) {
    return resolve_provider_identities(launcher, ModrinthClient(launcher.net), hashes);
  };
  const PlanningServices services{
      launcher.data_directory, launcher.net, *launcher.verification, *launcher.content_hashes, identify};
  return launcher.plan_caches->plan_content_install(services, instance, choice);
}

ContentTarget target_of(Launcher& launcher, const Instance& instance, ContentKind kind) {
  return {instance, kind, launcher.data_directory, *launcher.verification};
}

/// Gives the fingerprint of the content in which none of the projects was found.
Result<std::string> require_absent(Launcher& launcher, const Instance& instance, ContentKind kind,
                                   const std::vector<std::string>& projects) {
  // Taken before the search, not after: a file that arrives while the search runs then changes the
  // later fingerprint, and `place_files` refuses. Taken after, it would already include that file
  // and the change would pass unnoticed.
  auto fingerprint = TRY(fingerprint_instance_content(instance, kind, launcher.data_directory));
  if (TRY(query_project_membership(launcher, instance.id, kind, projects))) {
    return fail("This project is already installed in {}.", instance.name);
  }
  return fingerprint;
}

Result<std::size_t> place_files(Launcher& launcher, const Instance& instance, const ContentChoice& choice,
                                const std::vector<InstallFile>& files, const std::optional<std::string>& fingerprint) {
  // Taken only now, with the downloads finished, so a slow server does not hold up installs into
  // other instances. It covers both the comparison and the placing, so no other holder of this
  // lock can act between them.
  const std::lock_guard installation(launcher.installation);
  TRY(ensure_content_directory(instance, choice.kind));
  // Without a fingerprint the caller named no projects, so there is no earlier answer that a
  // change could have made stale.
  if (fingerprint) {
    const auto now = TRY(fingerprint_instance_content(instance, choice.kind, launcher.data_directory));
    if (now != *fingerprint) return fail("Instance content changed during installation. Try again.");
  }
  return place_mod_files(target_of(launcher, instance, choice.kind), files, choice.version_id);
}

/// The files are in place; a cache that misses them now catches up by itself.
void refresh_caches(Launcher& launcher, Uuid id, ContentKind kind, const std::vector<Path>& placed) {
  // Only mods have details to cache. Each new file is read now, and the cache is saved once after
  // the loop instead of once for each file.
  if (kind == ContentKind::mod) {
    for (const auto& path : placed) launcher.mod_details->read_verified_mod_details(path);
    launcher.mod_details->save();
  }
  reindex_instance_content(launcher, id, {kind}).ignore();
}

Result<std::vector<ManualFile>> planned_manual_downloads(Launcher& launcher, const CurseForgeClient& client,
                                                         const Instance& instance, const ContentChoice& choice) {
  const auto plan = TRY(plan_install(launcher, instance, choice));
  const auto files = TRY(fetch_planned_curseforge_files(client, plan));
  return collect_manual_downloads(client, files, launcher.data_directory);
}

Result<std::vector<ManualFile>> pack_manual_downloads(Launcher& launcher, const CurseForgeClient& client,
                                                      const Path& archive, const OptionalFiles& selection) {
  const auto pack = TRY(read_curseforge_pack(client, archive, selection));
  std::vector<curseforge::File> files;
  // `at` relies on the pack reader having an entry in `files_by_path` for each path in the index;
  // the order of the index is kept.
  for (const auto& file : pack.index.files) files.push_back(pack.files_by_path.at(file.path));
  return collect_manual_downloads(client, files, launcher.data_directory);
}

}  // namespace

Result<std::vector<Version>> list_content_versions(Launcher& launcher, Uuid id, ContentKind kind, Catalogue catalogue,
                                                   std::string_view project) {
  const auto instance = TRY(find_instance(launcher, id));
  return list_fitting_versions(launcher.net, instance, kind, catalogue, project);
}

Result<std::vector<PlannedVersion>> preview_content_install(Launcher& launcher, Uuid id, const ContentChoice& choice) {
  const auto instance = TRY(find_instance(launcher, id));
  const auto plan = TRY(plan_install(launcher, instance, choice));
  std::vector<PlannedVersion> others;
  for (const auto& release : plan) {
    // The plan includes the chosen release itself. A plan of A, B and C for choice A gives B and
    // C, and a plan of A alone gives an empty list.
    if (release.id != choice.version_id) others.push_back(PlannedVersion::of(release));
  }
  return others;
}

Result<std::size_t> install_project(Launcher& launcher, Uuid id, const ContentChoice& choice,
                                    const std::vector<std::string>& projects) {
  // Checked before the guard is taken, so a bad selection fails without waiting for another
  // install. An empty list means no check for presence at all, not a failed one.
  if (!projects.empty()) TRY(check_project_selection(projects));
  // Held until the function returns, so the instance's turn also covers the downloads and the
  // refresh of the caches.
  const auto use = TRY(acquire_instance_guard(launcher, id, choice.kind));
  std::optional<std::string> fingerprint;
  if (!projects.empty()) fingerprint = TRY(require_absent(launcher, use.instance, choice.kind, projects));

  const auto plan = TRY(plan_install(launcher, use.instance, choice));
  // All files are fetched before the first is placed, so a failed download leaves the instance's
  // content as it was.
  const auto files = TRY(fetch_install_files(*launcher.content_downloads, launcher.net, plan, choice.kind));
  const auto count = TRY(place_files(launcher, use.instance, choice, files, fingerprint));

  std::vector<Path> placed;
  // `place_files` gives only a count, so the paths are built again from the guarded content folder
  // and the file names.
  for (const auto& file : files) placed.push_back(use.content_folder / file.filename);
  refresh_caches(launcher, id, choice.kind, placed);
  return count;
}

Result<> import_content_file(Launcher& launcher, Uuid id, ContentKind kind, const Path& source) {
  const auto use = TRY(acquire_instance_guard(launcher, id, kind));
  const auto placed = TRY(import_local_content(target_of(launcher, use.instance, kind), source));
  // The import gives the path it placed, which may differ from `source`, and the caches must read
  // that one.
  refresh_caches(launcher, id, kind, {placed});
  return {};
}

Result<std::vector<ManualFile>> content_install_requirements(Launcher& launcher, Uuid id, ContentKind kind,
                                                             std::string_view file_id) {
  // Shared for the whole call, network requests included, so work that needs the gate exclusively
  // cannot start in between.
  const std::shared_lock gate(launcher.gate);
  const auto instance = TRY(find_instance(launcher, id));
  const auto client = TRY(new_curseforge_client(launcher.net));
  return planned_manual_downloads(launcher, client, instance, {kind, Catalogue::curseforge, file_id});
}

Result<std::vector<ManualFile>> curseforge_file_requirements(Launcher& launcher,
                                                             const std::optional<std::string>& file_id,
                                                             std::optional<Uuid> id, const std::optional<Path>& archive,
                                                             const OptionalFiles& selection) {
  const std::shared_lock gate(launcher.gate);
  const auto client = TRY(new_curseforge_client(launcher.net));
  // The archive wins over the other arguments: with an archive and an instance both given, the
  // instance and the file ID are not looked at.
  if (archive) return pack_manual_downloads(launcher, client, *archive, selection);
  if (id) {
    const auto instance = TRY(find_instance(launcher, *id));
    if (!file_id) return fail("Missing file ID");
    // With an instance given, the file counts as a mod and is planned with what it needs, not
    // opened as a pack.
    return planned_manual_downloads(launcher, client, instance, {ContentKind::mod, Catalogue::curseforge, *file_id});
  }
  if (!file_id) return fail("Missing file ID");
  // Mostly a pack: unless the file itself must be fetched by hand, the answer is what its archive needs.
  const auto file = TRY(client.fetch_curseforge_file(*file_id));
  auto missing = TRY(collect_manual_downloads(client, {file}, launcher.data_directory));
  // A pack that must itself be fetched by hand cannot be read yet, so the answer is that one file
  // and not its contents.
  if (!missing.empty()) return missing;
  const auto stored = TRY(launcher.content_downloads->store_curseforge_file(client, file));
  return pack_manual_downloads(launcher, client, stored, selection);
}

Result<> import_curseforge_file(Launcher& launcher, std::string_view file_id, const Path& downloaded) {
  const std::shared_lock gate(launcher.gate);
  const auto client = TRY(new_curseforge_client(launcher.net));
  // No instance is involved: the file goes into the data directory's store, and installing it is a
  // separate step.
  return import_manual_download(client, launcher.data_directory, file_id, downloaded);
}

}  // namespace velmor
