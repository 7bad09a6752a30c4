/*
 * Reads the update service's manifest into one offered release and answers questions about
 * versions, addresses and program files. The manifest's version must parse here, so a release that
 * was read can be compared later. Versions are split into three numbers and a list of pre-release
 * identifiers, and are then ordered part by part.
 */
#include "updates/releases.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "base/text.h"
#include "base/time.h"
#include "json/json.h"

namespace velmor::updates {
namespace {

struct PlatformEntry {
  std::string url;
  std::string signature;
};

/// The manifest as the service writes it; either form of the package address is allowed.
struct Manifest {
  std::optional<std::string> version;
  /// Taken when there is no version.
  std::optional<std::string> name;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // When this is present, the address and signature below are ignored.
  std::optional<std::map<std::string, PlatformEntry>> platforms;
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

// The identifiers are views into the parsed text, which must outlive this value.
struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string_view> pre_release;
};

// Takes plain decimal digits with no leading zero: "0" and "10" pass, while "", "01", "1x" and a
// value beyond 64 bits give none.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return is_ascii_alphanumeric(c) || c == '-'; });
}

// The build part goes first, as it may hold a dash of its own. Then the first dash ends the core:
// "1.2.3-beta-1.4+x" gives 1, 2, 3 and the identifiers "beta-1" and "4".
std::optional<SemanticVersion> parse_version(std::string_view text) {
  text = text.substr(0, text.find('+'));
  const auto dash = text.find('-');
  const auto core = split(text.substr(0, dash), '.');
  // Exactly three numbers are needed, so "1.2" is no version.
  if (core.size() != 3) return std::nullopt;
  SemanticVersion version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t index = 0; index < 3; ++index) {
    const auto value = number(core[index]);
    if (!value) return std::nullopt;
    *parts[index] = *value;
  }
  if (dash != std::string_view::npos) {
    version.pre_release = split(text.substr(dash + 1), '.');
    // An empty identifier, as in "1.0.0-a..b", makes the whole version invalid.
    if (!std::ranges::all_of(version.pre_release, is_identifier)) return std::nullopt;
  }
  return version;
}

// Two numbers compare by value, so 2 comes before 10, which as text would be the other way round.
// A number comes before a word, and two words compare by their characters.
std::strong_ordering compare_identifiers(std::string_view left, std::string_view right) {
  const auto left_number = number(left), right_number = number(right);
  if (left_number && right_number) return *left_number <=> *right_number;
  if (left_number || right_number) return left_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return left.compare(right) <=> 0;
}

}  // namespace
}  // namespace velmor::updates

namespace velmor {

// These descriptions must stand before the manifest is first read below, because a template may
// not be specialised after it has been used.
template <>
inline constexpr auto json::fields<updates::PlatformEntry> =
    json::record("PlatformEntry", json::field<&updates::PlatformEntry::url>("url"),
                 json::field<&updates::PlatformEntry::signature>("signature"));

template <>
inline constexpr auto json::fields<updates::Manifest> = json::record(
    "Manifest", json::field<&updates::Manifest::version>("version"), json::field<&updates::Manifest::name>("name"),
    json::field<&updates::Manifest::notes>("notes"), json::field<&updates::Manifest::pub_date>("pub_date"),
    json::field<&updates::Manifest::platforms>("platforms"), json::field<&updates::Manifest::url>("url"),
    json::field<&updates::Manifest::signature>("signature"));

}  // namespace velmor

namespace velmor::updates {

Result<OfferedRelease> read_release_manifest(std::string_view body) {
  auto manifest = TRY(json::read<Manifest>(body));
  // The name stands in for a missing version and must then pass the same check.
  if (!manifest.version) manifest.version = std::move(manifest.name);
  if (!manifest.version) return fail("the `version` field was not set on the updater response");
  // The date is only checked; it does not go into the release.
  if (manifest.pub_date && !from_rfc3339(*manifest.pub_date)) {
    return fail("invalid value for `pub_date`: {}", *manifest.pub_date);
  }
  if (!parse_version(*manifest.version)) return fail("invalid value for `version`: {}", *manifest.version);

  OfferedRelease release{
      .version = std::move(*manifest.version), .notes = std::move(manifest.notes), .url = {}, .signature = {}};
  if (manifest.platforms) {
    const auto entry = manifest.platforms->find(std::string(platform_key));
    // A list without this platform is a failure, even if the manifest also has an address at its
    // top level.
    if (entry == manifest.platforms->end()) {
      return fail("None of the fallback platforms `[\"{}\"]` were found in the response `platforms` object",
                  platform_key);
    }
    release.url = std::move(entry->second.url);
    release.signature = std::move(entry->second.signature);
  } else {
    if (!manifest.url) return fail("the `url` field was not set on the updater response");
    if (!manifest.signature) return fail("the `signature` field was not set on the updater response");
    release.url = std::move(*manifest.url);
    release.signature = std::move(*manifest.signature);
  }
  return release;
}

// None when either text is no version. Build parts do not count, so "1.0.0+a" equals "1.0.0+b".
std::optional<std::strong_ordering> compare_versions(std::string_view left_text, std::string_view right_text) {
  const auto left = parse_version(left_text), right = parse_version(right_text);
  if (!left || !right) return std::nullopt;
  if (const auto order =
          std::tie(left->major, left->minor, left->patch) <=> std::tie(right->major, right->minor, right->patch);
      order != 0) {
    return order;
  }
  // A release orders after its pre-releases.
  if (left->pre_release.empty() || right->pre_release.empty()) {
    // At least one list is empty here, so equal sizes mean that both are. "1.0.0" is greater than
    // "1.0.0-rc.1".
    return right->pre_release.size() == left->pre_release.size() ? std::strong_ordering::equal
           : left->pre_release.empty()                           ? std::strong_ordering::greater
                                                                 : std::strong_ordering::less;
  }
  // The first difference decides: "beta.2" comes before "beta.10".
  for (std::size_t index = 0; index < std::min(left->pre_release.size(), right->pre_release.size()); ++index) {
    if (const auto order = compare_identifiers(left->pre_release[index], right->pre_release[index]); order != 0) {
      return order;
    }
  }
  // With all shared identifiers equal the longer list is greater, so "alpha" comes before
  // "alpha.1".
  return left->pre_release.size() <=> right->pre_release.size();
}

// The same or an older version gives false. A version that cannot be read is a failure, so it is
// not mistaken for "nothing new".
Result<bool> is_newer_version(std::string_view offered, std::string_view running) {
  const auto order = compare_versions(offered, running);
  if (!order) return fail("Could not compare the versions {} and {}", offered, running);
  return *order == std::strong_ordering::greater;
}

// The channel "stable" gives the path "/channels/stable/latest.json" on the update host.
std::string manifest_url(std::string_view update_host, std::string_view channel) {
  return https_url(update_host, fmt::format("/channels/{}/latest.json", channel));
}

// The host must match exactly, and port 443 may be written out or left off. Credentials, a query
// or a fragment rule the address out even when its path fits.
bool is_private_update_url(const Url& url, std::string_view update_host) {
  return url.scheme == "https" && url.host == update_host && url.port.value_or(443) == 443 && !url.has_credentials &&
         url.path.starts_with("/development/releases/") && !url.query && !url.fragment;
}

// The literal is in two pieces because the E of "ELF" is a hex digit and would otherwise become
// part of the escape before it.
bool is_native_program(std::string_view bytes) {
  // The ELF identification, then the machine: 64 bits, little-endian, x86-64.
  constexpr std::string_view identification =
      "\x7f"
      "ELF\x02\x01";
  constexpr char x86_64 = 62;
  // 64 bytes are the length of a 64-bit ELF header, and checking them first keeps the two indexes
  // in range. The machine number is stored low byte first, so 62 is followed by 0.
  return bytes.size() >= 64 && bytes.starts_with(identification) && bytes[18] == x86_64 && bytes[19] == 0;
}

}  // namespace velmor::updates
