// The libraries of a profile, kept in one Maven tree for all instances. They are code that will be run, so none is
// taken unchecked unless its repository says that it publishes no digest.
#pragma once

#include "install/profile/metadata.h"
#include "net/net_client.h"

namespace velmor {

struct NativeArchive {
  Path path;
  /// Prefixes of the entries that are not extracted.
  std::vector<std::string> exclude;
};

struct Libraries {
  std::vector<Path> class_path;
  std::vector<NativeArchive> natives;
};

/// Installs those that apply to the platform, and lists them in the profile's order.
Result<Libraries> resolve_libraries(const NetClient& client, const Path& cache, const VersionProfile& profile,
                                    const Platform& platform);

/// The jars that the profile gives with their digests, whatever the platform. Only a guess at what `resolve_libraries`
/// will check, for reading them ahead of it.
std::vector<Download> listed_library_jars(const Path& cache, const VersionProfile& profile);

/// The digest that a Maven repository publishes beside a file; none only when it answers 404.
Result<std::optional<std::string>> fetch_library_sha1(const NetClient& client, const Path& cache,
                                                      const std::string& url);

inline Path library_folder(const Path& cache) { return cache / "libraries"; }
/// Where the library with this Maven name lies.
Result<Path> library_file(const Path& cache, std::string_view name);
/// For a library that has no address because a loader's installer makes it.
Result<> require_generated_library(const Path& path);

inline constexpr std::string_view class_path_separator = ":";
Result<std::string> join_class_path(std::span<const Path> entries);

}  // namespace velmor
