/*
 * Decides which file names and download addresses from catalogues and packs are accepted. A path
 * is first checked part by part for what other systems refuse, then by the general artifact rules,
 * and only then joined to a folder. The host checks work on a parsed address, not on its text.
 */
#include "catalog/portable_path.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "files/managed_path.h"
#include "net/hosts.h"

namespace velmor {
namespace {

// Windows reserves these names whatever their case or extension, so just the text before the first
// dot counts: "lpt9.tar.gz" is refused as "lpt9". "com0" and "com10" pass.
bool is_device_name(std::string_view component) {
  const auto stem = to_ascii_lower(component.substr(0, component.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

// Refusing empty parts also refuses a leading, trailing or doubled slash, and refusing a final dot
// covers "." and "..".
bool is_portable(std::string_view component) {
  return !component.empty() && !component.ends_with(' ') && !component.ends_with('.') &&
         !contains_control_character(component) && component.find_first_of("<>\"|?*") == std::string_view::npos &&
         !is_device_name(component);
}

}  // namespace

Result<> check_portable_path(std::string_view relative) {
  if (!std::ranges::all_of(split(relative, '/'), is_portable)) {
    return fail("Invalid portable artifact path: {}", in_quotes(relative));
  }
  return check_artifact_path(relative);
}

Result<Path> resolve_portable_path(const Path& root, std::string_view relative) {
  TRY(check_portable_path(relative));
  return resolve_managed_path(root, relative);
}

Result<> check_pack_download_host(std::string_view url) {
  constexpr std::array accepted{hosts::modrinth_cdn, hosts::github, hosts::gitlab, hosts::github_raw};
  const auto address = TRY(Url::parse(url));
  // The host must equal an entry in full, so "notgitlab.com" does not pass for "gitlab.com".
  if (address.scheme != "https" || address.has_credentials || std::ranges::count(accepted, address.host) == 0) {
    return fail("Unsupported modpack download host");
  }
  return {};
}

bool is_curseforge_download_host(const Url& url) {
  return url.is_https_on({hosts::curseforge_edge, hosts::curseforge_media, hosts::curseforge_media_files});
}

}  // namespace velmor
