/*
 * Asks the catalogues which releases could replace installed mods. Both entry points narrow the
 * scan to its update candidates, let UpdateSources::of pick the catalogue by release id, and list
 * that project's releases for one game version and loader. They differ on failure:
 * check_mod_updates asks in parallel and turns a failed listing into the incomplete flag, while
 * list_mod_versions answers for a single file and passes the failure on.
 */
#include "content/updates/check.h"

#include <algorithm>
#include <atomic>

#include "base/workers.h"

namespace velmor {

template <>
constexpr auto json::fields<ModUpdateCheck> = json::record("ModUpdateCheck",
                                                           json::field<&ModUpdateCheck::updates>("updates"),
                                                           json::field<&ModUpdateCheck::blocked>("blocked"),
                                                           json::field<&ModUpdateCheck::incomplete>("incomplete"));
VELMOR_JSON_RECORD(ModUpdateCheck);

template <>
constexpr auto json::fields<ModVersions> = json::record("ModVersions",
                                                        json::field<&ModVersions::installed>("installed"),
                                                        json::field<&ModVersions::versions>("versions"),
                                                        json::field<&ModVersions::recommended>("recommended"));
VELMOR_JSON_RECORD(ModVersions);

namespace {

constexpr std::size_t check_workers = 4;

}  // namespace

Result<const VersionSource*> UpdateSources::of(const Version& release) const {
  if (!is_curseforge_id(release.id)) return &modrinth;
  return curseforge;
}

Result<ModUpdateCheck> check_mod_updates(const ModScan& scan, const UpdateSources& sources,
                                         std::string_view game_version, std::string_view loader) {
  const auto candidates = collect_update_candidates(scan.mods);
  ModUpdateCheck check{.blocked = blocked_mods(scan, candidates)};

  // Each call writes only the slot of its own index, so the vector needs no lock and the results
  // keep the candidates' order, whichever answer comes first.
  std::vector<std::optional<ModUpdate>> found(candidates.size());
  std::atomic<bool> incomplete = false;
  TRY(fan_out({check_workers, OnFailure::keep_going}, candidates.size(), [&](std::size_t index) -> Result<> {
    const auto& mod = *candidates[index];
    const auto source = sources.of(mod.release);
    auto listed = source ? (*source)->list_versions(mod.release.project_id, game_version, loader)
                         : Result<std::vector<Version>>(fail(source.error()));
    if (!listed) {
      // Returning success keeps one failed listing from failing the whole check; this flag is all
      // that remains of the error.
      incomplete = true;
      return {};
    }
    found[index] = choose_mod_update(mod.filename, mod.release, *listed, game_version, loader);
    return {};
  }));

  for (auto& update : found) {
    if (update) check.updates.push_back(std::move(*update));
  }
  std::ranges::stable_sort(check.updates, {}, &ModUpdate::filename);
  check.incomplete = incomplete;
  return check;
}

Result<ModVersions> list_mod_versions(const ModScan& scan, std::string_view filename, const UpdateSources& sources,
                                      std::string_view game_version, std::string_view loader) {
  if (std::ranges::count(scan.unmatched, filename) > 0) return fail("This file could not be matched to a provider.");
  const auto* mod = find_candidate(collect_update_candidates(scan.mods), filename);
  if (!mod) return fail("This mod is missing, locked, or installed more than once.");

  const auto* source = TRY(sources.of(mod->release));
  auto listed = TRY(source->list_versions(mod->release.project_id, game_version, loader));
  ModVersions answer{.installed = mod->release};
  std::optional<Time> recommended_at;
  for (auto& release : listed) {
    // This test alone decides what is listed. To be recommended, a release must pass the
    // newer-version test below as well.
    if (!is_update_candidate_version(mod->release, release, game_version, loader)) continue;
    // Of equal instants the later listed wins, hence the "not before".
    const auto published = from_rfc3339(release.date_published);
    // The latest publication time wins wherever it stands in the list: of newer releases published
    // at 12:00, 10:00 and 12:00, the third is recommended.
    if (is_newer_compatible_version(mod->release, release, game_version, loader) &&
        (!recommended_at || !(*published < *recommended_at))) {
      recommended_at = published;
      answer.recommended = release.id;
    }
    // Moved last, because the recommendation above still reads the release's id.
    answer.versions.push_back(std::move(release));
  }
  return answer;
}

}  // namespace velmor
