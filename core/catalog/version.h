// A release, in the one shape that both catalogues share. A CurseForge file is converted into it, and is told from a
// Modrinth release only by the "cf:" before its ids.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "instances/instance.h"

namespace velmor {

struct Artifact {
  std::string filename;
  /// Empty for a CurseForge file that must be downloaded by hand.
  std::string url;
  /// By algorithm: "sha512" for Modrinth, "sha1" for CurseForge.
  std::map<std::string, std::string> hashes;
  std::uint64_t size = 0;
  bool primary = false;

  /// Empty when the catalogue gave none.
  std::string_view digest(const std::string& algorithm) const;
  /// Ignores letter case.
  bool has_sha512(std::string_view sha512) const;

  bool operator==(const Artifact&) const = default;
};

struct Dependency {
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  /// Only "required" and "incompatible" are acted on.
  std::string dependency_type;

  bool operator==(const Dependency&) const = default;
};

struct Version {
  std::string id;
  std::string project_id;
  std::string name;
  std::string version_number;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::vector<Artifact> files;
  std::vector<Dependency> dependencies;
  std::string version_type;
  std::string date_published;
  std::optional<std::uint64_t> downloads;
  std::string environment;

  bool lists_game_version(std::string_view game_version) const;
  bool lists_loader(std::string_view loader) const;
  /// The file that is marked primary, else the first; null when there is none.
  const Artifact* primary_file() const;

  bool operator==(const Version&) const = default;
};

VELMOR_JSON_CODEC(Artifact);
VELMOR_JSON_CODEC(Dependency);
VELMOR_JSON_CODEC(Version);

inline constexpr std::string_view curseforge_prefix = "cf:";

constexpr bool is_curseforge_id(std::string_view id) { return id.starts_with(curseforge_prefix); }
/// The number in an id, which may lack the prefix. It is never 0.
Result<std::uint64_t> parse_curseforge_id(std::string_view id);
std::string curseforge_id(std::uint64_t number);

/// By the dates as texts, which both catalogues write in UTC. Equal dates keep their order.
void sort_newest_first(std::vector<Version>& versions);

/// Refuses an instance without a mod loader.
Result<std::string_view> modrinth_loader_name(const Loader& loader);

Result<> check_version_compatible(const Version& version, std::string_view game_version, std::string_view loader);

/// The file of a Modrinth release that is installed, once its name, its host and its digest have passed.
/// `extension` has its dot.
Result<Artifact> primary_version_file(const Version& version, std::string_view extension);

}  // namespace velmor
