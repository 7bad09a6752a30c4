/*
 * Leads from a game version's name to its profile and client on disk. `resolve_version_profile`
 * looks the version up in the manifest, has its file downloaded and verified, and then takes the
 * parsed profile from memory or parses the file. `install_client` picks the client's description
 * out of such a profile and hands it to `download_artifact`, which turns it into a download
 * through `describe_artifact`. The parsed profiles are shared by all calls in the process and
 * guarded by a lock.
 */
#include "install/versions.h"

#include <unordered_map>

#include "base/guarded.h"
#include "files/managed_path.h"
#include "net/hosts.h"
#include "net/metadata_cache.h"
#include "os/file.h"

namespace velmor {
namespace {

struct VersionManifest {
  std::map<std::string, std::string> latest;
  std::vector<VersionEntry> versions;
};

}  // namespace

// Mojang's manifest calls the last field "type", so it is read under that name as well as under
// "kind".
template <>
constexpr auto json::fields<VersionEntry> = json::record("VersionEntry",  //
                                                         json::field<&VersionEntry::id>("id"),
                                                         json::field<&VersionEntry::url>("url"),
                                                         json::field<&VersionEntry::sha1>("sha1"),
                                                         json::field<&VersionEntry::kind>("kind").also_read_as("type"));
VELMOR_JSON_RECORD(VersionEntry);

template <>
constexpr auto json::fields<VersionManifest> = json::record("VersionManifest",  //
                                                            json::field<&VersionManifest::latest>("latest"),
                                                            json::field<&VersionManifest::versions>("versions"));

namespace {

std::string manifest_url() { return https_url(hosts::game_metadata, "/mc/game/version_manifest_v2.json"); }

/// The network is asked only for a version that is newer than the stored manifest.
Result<VersionEntry> find_version(const NetClient& client, const Path& cache, std::string_view version) {
  // A version found in the stored manifest returns in the first round. An unknown name is reported
  // as missing after the fresh manifest has been searched too.
  for (const auto freshness : {Freshness::stored, Freshness::fresh}) {
    const auto text = TRY(fetch_cached_metadata(client, cache, manifest_url(), freshness));
    const auto manifest = TRY(json::read<VersionManifest>(text));
    for (const auto& entry : manifest.versions) {
      if (entry.id == version) return entry;
    }
  }
  return fail("Game version does not exist in Mojang manifest");
}

/// Parsed profiles by path, each with the digest that its file was verified against just before it was read: a file
/// of the same digest holds the same profile, which is then copied and not parsed again.
class ParsedProfiles {
 public:
  // Returns a copy made under the lock, so a later `store` that replaces or clears entries cannot
  // touch what a caller holds. Without a digest there is nothing to tell a changed file by, so
  // nothing is found.
  std::optional<json::Value> find(const Path& path, std::string_view digest) const {
    if (digest.empty()) return std::nullopt;
    const auto parsed = parsed_.lock();
    const auto found = parsed->find(path.native());
    if (found == parsed->end() || !equals_ignoring_ascii_case(found->second.first, digest)) return std::nullopt;
    return found->second.second;
  }

  void store(const Path& path, std::string_view digest, const json::Value& profile) {
    if (digest.empty()) return;
    auto parsed = parsed_.lock();
    // A full map is emptied as a whole: with 16 profiles held, a 17th path leaves just itself. A
    // path that is already held is replaced without clearing the others.
    if (parsed->size() >= most_profiles && !parsed->contains(path.native())) parsed->clear();
    parsed->insert_or_assign(path.native(), std::pair(std::string(digest), profile));
  }

 private:
  /// More game versions than a library usually starts.
  static constexpr std::size_t most_profiles = 16;
  Guarded<std::unordered_map<std::string, std::pair<std::string, json::Value>>> parsed_;
};

ParsedProfiles& parsed_profiles() {
  static ParsedProfiles profiles;
  return profiles;
}

}  // namespace

Result<std::vector<VersionEntry>> list_game_versions(const NetClient& client) {
  return TRY(fetch_remote_json<VersionManifest>(client, manifest_url())).versions;
}

Result<VersionProfile> resolve_version_profile(const NetClient& client, const Path& cache, const std::string& version) {
  const auto entry = TRY(find_version(client, cache, version));
  const auto path = TRY(version_file_path(cache, version, "json"));
  // Has to stay ahead of the lookup, which relies on the file having just been verified against
  // this digest.
  TRY(download_verified(client, {.url = entry.url, .path = path, .digest = entry.sha1}));
  auto& parsed = parsed_profiles();
  if (auto profile = parsed.find(path, entry.sha1)) return std::move(*profile);
  auto profile = TRY(read_json_document(path));
  // Checked before `store`, so a profile under the wrong ID never gets into memory and a hit above
  // needs no such check.
  if (json::as_text(json::at(profile, "id")) != version) return fail("Version metadata ID mismatch");
  parsed.store(path, entry.sha1, profile);
  return profile;
}

// For "1.8.9" and "json" this is versions/1.8.9/1.8.9.json below the cache. The version is part of
// the path, so the result goes through `resolve_managed_path`, which can refuse it.
Result<Path> version_file_path(const Path& cache, std::string_view version, std::string_view extension) {
  return resolve_managed_path(cache, fmt::format("versions/{0}/{0}.{1}", version, extension));
}

Result<Path> install_client(const NetClient& client, const Path& cache, const std::string& version,
                            const VersionProfile& profile) {
  auto path = TRY(version_file_path(cache, version, "jar"));
  TRY(download_artifact(client, json::at(json::at(profile, "downloads"), "client"), path));
  return path;
}

Result<> download_artifact(const NetClient& client, const json::Value& description, const Path& path) {
  return download_verified(client, TRY(describe_artifact(description, path)));
}

// Of the three values, just the URL is required. A description without "sha1" gives an empty
// digest, not a failure.
Result<Download> describe_artifact(const json::Value& description, const Path& path) {
  auto url = TRY(require_text(json::at(description, "url"), "Artifact URL missing"));
  return Download{.url = std::move(url),
                  .path = path,
                  .digest = std::string(json::as_text(json::at(description, "sha1")).value_or("")),
                  .size = json::as_unsigned(json::at(description, "size"))};
}

Result<json::Value> read_json_document(const Path& path) {
  const auto text = TRY(os::read_file(path));
  return json::read<json::Value>(text);
}

}  // namespace velmor
