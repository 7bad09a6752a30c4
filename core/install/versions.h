// The game's version manifest, and the profile and client that it leads to.
#pragma once

#include "install/profile/metadata.h"
#include "net/net_client.h"

namespace velmor {

struct VersionEntry {
  std::string id;
  std::string url;
  std::string sha1;
  /// "release", "snapshot" and so on.
  std::string kind;
};

VELMOR_JSON_CODEC(VersionEntry);

/// Newest first, and always from the network.
Result<std::vector<VersionEntry>> list_game_versions(const NetClient& client);

Result<VersionProfile> resolve_version_profile(const NetClient& client, const Path& cache, const std::string& version);
/// Where a version's file with this extension lies, in the layout that the loaders' installers expect.
Result<Path> version_file_path(const Path& cache, std::string_view version, std::string_view extension);
Result<Path> install_client(const NetClient& client, const Path& cache, const std::string& version,
                            const VersionProfile& profile);

/// Fetches a file that a profile describes by "url", "sha1" and "size".
Result<> download_artifact(const NetClient& client, const json::Value& description, const Path& path);
/// What `download_artifact` fetches.
Result<Download> describe_artifact(const json::Value& description, const Path& path);

Result<json::Value> read_json_document(const Path& path);

}  // namespace velmor
