/*
 * Decides whether an installed mod has an update and which versions the user may choose from. A
 * candidate must belong to the same project, suit the game version and loader, and have a later
 * date. The version offered must also be no less stable than the installed one, while the list of
 * choices may include less stable ones.
 */
#include "catalog/mod_update.h"

#include <algorithm>

namespace velmor {

template <>
constexpr auto json::fields<VersionChoice> = json::record("VersionChoice",  //
                                                          json::field<&VersionChoice::id>("id"),
                                                          json::field<&VersionChoice::label>("label"),
                                                          json::field<&VersionChoice::version_type>("version_type"));
VELMOR_JSON_RECORD(VersionChoice);

template <>
constexpr auto json::fields<ModUpdate> = json::record("ModUpdate",  //
                                                      json::field<&ModUpdate::filename>("filename"),
                                                      json::field<&ModUpdate::from>("from"),
                                                      json::field<&ModUpdate::to>("to"),
                                                      json::field<&ModUpdate::current>("current"),
                                                      json::field<&ModUpdate::available>("available"),
                                                      json::field<&ModUpdate::versions>("versions"));
VELMOR_JSON_RECORD(ModUpdate);

namespace {

// Higher is less stable. Any type other than "alpha" and "beta", even an empty one, ranks as a
// release.
int instability(const Version& release) {
  if (release.version_type == "alpha") return 2;
  return release.version_type == "beta" ? 1 : 0;
}

}  // namespace

VersionChoice to_version_choice(const Version& release) {
  return {release.id, release.version_number.empty() ? release.name : release.version_number, release.version_type};
}

bool is_update_candidate_version(const Version& installed, const Version& candidate, std::string_view game_version,
                                 std::string_view loader) {
  // A version may have no primary file, so the pointer is tested before its name is read. The
  // suffix is case-sensitive: "a.JAR" is refused.
  const auto* file = candidate.primary_file();
  return candidate.project_id == installed.project_id && candidate.id != installed.id &&
         check_version_compatible(candidate, game_version, loader) && file && file->filename.ends_with(".jar");
}

bool is_newer_compatible_version(const Version& installed, const Version& candidate, std::string_view game_version,
                                 std::string_view loader) {
  const auto installed_at = from_rfc3339(installed.date_published);
  const auto published = from_rfc3339(candidate.date_published);
  // An installed beta accepts a beta or a release but no alpha. Both dates must parse, and an
  // equal date is not newer.
  return instability(candidate) <= instability(installed) && installed_at && published && *published > *installed_at &&
         is_update_candidate_version(installed, candidate, game_version, loader);
}

std::optional<ModUpdate> choose_mod_update(std::string_view filename, const Version& installed,
                                           const std::vector<Version>& listed, std::string_view game_version,
                                           std::string_view loader) {
  const auto installed_at = from_rfc3339(installed.date_published);
  if (!installed_at) return std::nullopt;

  // Releases of the same instant stay in the order of the listing.
  std::multimap<Time, const Version*, std::greater<>> newer;
  // The map sorts newest first and holds pointers into the listing, which must stay unchanged
  // while the map is in use.
  for (const auto& release : listed) {
    const auto published = from_rfc3339(release.date_published);
    // An empty optional compares less than any date, so a release whose date can't be read drops
    // out here and the dereference below is valid.
    if (published > installed_at && is_update_candidate_version(installed, release, game_version, loader)) {
      newer.emplace(*published, &release);
    }
  }

  const Version* offered = nullptr;
  std::vector<VersionChoice> choices;
  for (const auto& [published, release] : newer) {
    // The first match is the newest one stable enough. If a release is installed and an alpha, a
    // beta and a release follow it, the release is offered and all three are choices.
    if (!offered && instability(*release) <= instability(installed)) offered = release;
    choices.push_back(to_version_choice(*release));
  }
  // Newer versions that are all less stable make no update, and their choices are discarded.
  if (!offered) return std::nullopt;
  // The version numbers are passed on as they are, even when empty. Only the labels of the choices
  // fall back to the name.
  return ModUpdate{
      .filename = std::string(filename),
      .from = installed.id,
      .to = offered->id,
      .current = installed.version_number,
      .available = offered->version_number,
      .versions = std::move(choices),
  };
}

}  // namespace velmor
