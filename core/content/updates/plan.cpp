/*
 * Turns selected updates into the full list of releases to install, without changing the instance.
 * plan_mod_updates holds each selection against the scan, fetches its release, and resolves
 * dependencies separately for Modrinth and CurseForge. The joined plan then goes through
 * check_against_installed, which refuses a second copy of a project or a new reliance on a
 * disabled mod. The functions at the end read such a plan to find the releases nobody selected and
 * the CurseForge files that come without a download address.
 */
#include "content/updates/plan.h"

#include <algorithm>
#include <set>

#include "catalog/mod_update.h"
#include "catalog/resolver.h"

namespace velmor {

template <>
constexpr auto json::fields<Selection> = json::record("Selection",  //
                                                      json::field<&Selection::filename>("filename"),
                                                      json::field<&Selection::from>("from"),
                                                      json::field<&Selection::to>("to"));
VELMOR_JSON_RECORD(Selection);

namespace {

bool is_disabled_name(std::string_view filename) { return filename.ends_with(disabled_suffix); }

bool is_selected_release(const std::vector<Selection>& selections, std::string_view id) {
  return std::ranges::count(selections, id, &Selection::to) > 0;
}

/// The mods the resolver counts as installed in one catalogue: neither disabled nor about to be replaced, each by its
/// release in that catalogue when it has one.
DependencyContext installed_in_catalogue(const std::vector<ScannedMod>& mods, const std::set<std::string>& selected,
                                         bool curseforge) {
  std::vector<Version> installed;
  for (const auto& mod : mods) {
    // A selected mod enters the resolver as a root with its new release, so its old release must
    // not count as installed too.
    if (is_disabled_name(mod.filename) || selected.contains(mod.filename)) continue;
    if (is_curseforge_id(mod.release.id) == curseforge) {
      installed.push_back(mod.release);
    } else if (mod.identity && is_curseforge_id(mod.identity->id) == curseforge) {
      installed.push_back(*mod.identity);
    }
  }
  return build_dependency_context(std::move(installed));
}

/// A release installed as one mod and planned for another would give the instance two copies of its project.
Result<> check_against_installed(const std::vector<Version>& plan, const std::vector<ScannedMod>& mods,
                                 const std::vector<Selection>& selections) {
  // Each mod is entered under the project of its release and under that of its identity, so a
  // release planned from one catalogue still finds a mod installed from the other. If two mods
  // share a project, the later one stands.
  std::map<std::string, const ScannedMod*> by_project;
  for (const auto& mod : mods) {
    by_project.insert_or_assign(mod.release.project_id, &mod);
    if (mod.identity) by_project.insert_or_assign(mod.identity->project_id, &mod);
  }

  std::set<std::string> disabled_ids;
  std::set<std::string> disabled_projects;
  std::set<std::string> sha1s;
  for (const auto& release : plan) {
    if (const auto found = by_project.find(release.project_id); found != by_project.end()) {
      const auto& mod = *found->second;
      // An installed project may appear in the plan only as the exact release selected for that
      // file. If a.jar is to become release B, B passes, but a dependency that brings release C of
      // the same project is refused.
      const bool chosen = std::ranges::any_of(
          selections, [&](const Selection& one) { return one.filename == mod.filename && one.to == release.id; });
      if (!chosen)
        return fail("{} is already installed as {}. Review these mods separately.", release.name, mod.filename);
      if (is_disabled_name(mod.filename)) {
        disabled_ids.insert(release.id);
        disabled_projects.insert(release.project_id);
      }
    }
    const auto* file = release.primary_file();
    if (!file) return fail("Release has no downloadable file");
    // The two catalogues use different ids for the same mod, so only the digest shows that they
    // picked one file. Lower case makes digests comparable however they are spelled; a file
    // without a SHA-1 is not compared.
    if (const auto sha1 = file->digest("sha1"); !sha1.empty() && !sha1s.insert(to_ascii_lower(sha1)).second) {
      return fail("Both providers selected the same file ({}). Update these mods separately.", file->filename);
    }
  }

  // A disabled mod stays disabled after its update, so nothing new may rely on it.
  for (const auto& release : plan) {
    // This takes a second pass, since a release can stand in the plan before the disabled mod it
    // requires. A disabled mod may itself rely on another disabled one.
    if (disabled_ids.contains(release.id)) continue;
    for (const auto& dependency : release.dependencies) {
      if (dependency.dependency_type != "required") continue;
      // A dependency can name a release, a project or both, and one match is enough.
      if ((dependency.version_id && disabled_ids.contains(*dependency.version_id)) ||
          (dependency.project_id && disabled_projects.contains(*dependency.project_id))) {
        return fail("{} requires a disabled mod. Enable it before updating.", release.name);
      }
    }
  }
  return {};
}

}  // namespace

// Judged by the release to install, not by the one installed.
bool selects_curseforge_release(const std::vector<Selection>& selections) {
  return std::ranges::any_of(selections, [](const Selection& one) { return is_curseforge_id(one.to); });
}

Result<std::vector<Version>> plan_mod_updates(const VersionSource& modrinth, const VersionSource* curseforge,
                                              const Instance& instance, const std::vector<ScannedMod>& mods,
                                              const std::vector<Selection>& selections) {
  // More selections than mods must include a repeat or an unknown file, so they are refused before
  // any catalogue is asked.
  if (selections.empty() || selections.size() > mods.size()) return fail("Select installed mods to update");
  const auto candidates = collect_update_candidates(mods);
  const auto loader = TRY(modrinth_loader_name(instance.loader));

  std::set<std::string> selected_files;
  std::vector<Version> chosen;
  for (const auto& selection : selections) {
    const auto* mod = find_candidate(candidates, selection.filename);
    if (!mod) return fail("A selected mod changed or is locked. Check for updates again.");
    // A different installed id means the selection was made from another state of the mods. The
    // failed insert catches a file selected twice.
    if (mod->release.id != selection.from || !selected_files.insert(selection.filename).second) {
      return fail("Installed mods changed. Check for updates again.");
    }
    const bool from_curseforge = is_curseforge_id(mod->release.id);
    if (from_curseforge && !curseforge) return fail("Choose a CurseForge release");
    const auto& source = from_curseforge ? *curseforge : modrinth;
    auto release = TRY(source.fetch_version(selection.to));
    // The catalogue's answer is checked as well: it must be the release asked for, and one that
    // can replace this mod here.
    if (release.id != selection.to ||
        !is_update_candidate_version(mod->release, release, instance.game_version, loader)) {
      return fail("Invalid update for {}", selection.filename);
    }
    chosen.push_back(std::move(release));
  }

  std::vector<Version> plan;
  // The resolver works with one source at a time, so each catalogue gets its own roots and
  // context. Modrinth's releases come first in the plan.
  for (const bool pass_is_curseforge : {false, true}) {
    std::vector<Version> roots;
    std::ranges::copy_if(chosen, std::back_inserter(roots), [&](const Version& one) {
      return is_curseforge_id(one.id) == pass_is_curseforge;
    });
    if (roots.empty()) continue;
    const auto context = installed_in_catalogue(mods, selected_files, pass_is_curseforge);
    const auto& source = pass_is_curseforge ? *curseforge : modrinth;
    auto resolved = TRY(resolve_dependencies(context, source, roots, instance.game_version, loader));
    std::ranges::move(resolved, std::back_inserter(plan));
  }
  // Neither pass sees what the other chose, so a file picked by both shows only in the joined
  // plan.
  TRY(check_against_installed(plan, mods, selections));
  return plan;
}

std::vector<PlannedVersion> planned_dependencies(const std::vector<Version>& plan,
                                                 const std::vector<Selection>& selections) {
  std::vector<PlannedVersion> dependencies;
  for (const auto& release : plan) {
    // For a plan of A, X and B with A and B selected, only X is a dependency.
    if (!is_selected_release(selections, release.id)) dependencies.push_back(PlannedVersion::of(release));
  }
  return dependencies;
}

Result<std::vector<std::uint64_t>> manual_curseforge_file_ids(const std::vector<Version>& plan) {
  std::vector<std::uint64_t> ids;
  for (const auto& release : plan) {
    // Only the first file counts, and a release without files is passed over. An id that does not
    // parse fails the whole list.
    if (!is_curseforge_id(release.id) || release.files.empty() || !release.files.front().url.empty()) continue;
    ids.push_back(TRY(parse_curseforge_id(release.id)));
  }
  return ids;
}

}  // namespace velmor
