// What the update service offers: the release manifest of a channel, the order of versions, and the rules that a
// package and its address must meet. Pure decisions; the requests are made elsewhere.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/url.h"

namespace velmor::updates {

/// Where this build looks in a manifest's "platforms", most specific first.
inline constexpr std::string_view platform_key = "linux-x86_64";
/// The system word of a saved release.
inline constexpr std::string_view platform_target = "linux";

/// A release that a channel offers for this platform.
struct OfferedRelease {
  std::string version;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

/// Reads a channel's "latest.json" and takes this platform's package from it.
Result<OfferedRelease> read_release_manifest(std::string_view body);

/// Semantic versions: a pre-release orders before its release, and build metadata is ignored.
/// A version that does not read as one orders nowhere.
std::optional<std::strong_ordering> compare_versions(std::string_view left, std::string_view right);

/// Whether `offered` is newer than `running`; a version that cannot be compared fails.
Result<bool> is_newer_version(std::string_view offered, std::string_view running);

/// The address of a channel's manifest on the update host.
std::string manifest_url(std::string_view update_host, std::string_view channel);

/// Whether a development package lies where only the credential's holder can fetch it: on the update host itself.
bool is_private_update_url(const Url& url, std::string_view update_host);

/// Whether the bytes are a program that this machine can run, and not some other file that passed as one.
bool is_native_program(std::string_view bytes);

}  // namespace velmor::updates
