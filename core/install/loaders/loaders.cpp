/*
 * Turns a chosen loader into a profile and lays it over the game's own. Fabric's profile is
 * fetched as finished JSON, while the other modded kinds go through install_forge. Both then meet
 * in the same merge, and an unmodded game gets its base back as it was.
 */
#include "install/loaders/loaders.h"

#include "install/loaders/forge.h"
#include "install/loaders/listing.h"
#include "instances/validation.h"
#include "net/metadata_cache.h"

namespace velmor {
namespace {

Result<json::Value> fetch_fabric_profile(const LoaderSetting& setting, const std::string& version) {
  setting.client.status(fmt::format("Installing Fabric {}", version));
  const auto url = fmt::format("{}/{}/profile/json", fabric_versions_url(setting.game_version), version);
  const auto text = TRY(fetch_cached_metadata(setting.client, setting.cache, url));
  auto profile = TRY(json::read<json::Value>(text));
  // A profile that lacks this field, or holds no text there, equals no game version and is refused
  // as well.
  if (json::as_text(json::at(profile, "inheritsFrom")) != setting.game_version) {
    return fail("Fabric profile targets another game");
  }
  return profile;
}

}  // namespace

Result<VersionProfile> resolve_loader_profile(const LoaderSetting& setting, const Loader& loader, VersionProfile base) {
  if (!loader.is_modded()) return base;
  // The version becomes part of a URL in fetch_fabric_profile, so it is checked before either
  // branch uses it.
  TRY(validate_version_identifier(loader.version));
  const auto profile = TRY(loader.kind == Loader::Fabric ? fetch_fabric_profile(setting, loader.version)
                                                         : install_forge(setting, loader));
  return merge_loader_profile(std::move(base), profile);
}

}  // namespace velmor
