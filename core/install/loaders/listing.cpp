/*
 * Lists the builds of a mod loader that suit a game version, and works out the address of a
 * build's installer. Forge and NeoForge share one path: the game version is mapped to a
 * repository, an artifact and a version prefix, and the repository's Maven metadata is filtered by
 * that prefix. Fabric has a service of its own that takes the game version in the address.
 */
#include "install/loaders/listing.h"

#include <algorithm>

#include "instances/validation.h"
#include "net/hosts.h"

namespace velmor {
namespace {

using Versions = std::vector<std::string>;

/// The builds of a loader for one game version.
struct ReleaseLine {
  // Has no slash at its end; those who build an address add it.
  std::string group_url;
  // Both a folder in the repository and the start of the installer's file name.
  std::string artifact;
  /// What their versions begin with.
  std::string prefix;
};

Result<ReleaseLine> neoforge_line(const std::string& game) {
  const auto group_url = https_url(hosts::neoforge_maven, "/releases/net/neoforged");
  // Its first release still went by the name that it was forked from.
  if (game == "1.20.1") return ReleaseLine{group_url, "forge", game + "-"};

  const auto parts = split(game, '.');
  // A part that is not there counts as 0, so 1.21 is read as 1, 21, 0 and leads to the prefix
  // `21.0.`.
  const auto number = [&](std::size_t index) {
    return parse_integer<unsigned>(index < parts.size() ? parts[index] : "0");
  };
  // Turns away snapshots such as `24w14a`, which has one part. The numbers may be dereferenced
  // only after this check.
  if (parts.size() < 2 || parts.size() > 3 || !number(0) || !number(1) || !number(2)) {
    return fail("NeoForge requires a release Minecraft version");
  }
  const auto [first, second, third] = std::tuple(*number(0), *number(1), *number(2));
  // The leading number stays in the prefix here: 26.1 gives `26.1.0.`. The closing dot keeps
  // `21.1.` in the branch below from also matching builds of `21.10.`.
  if (first >= 26) return ReleaseLine{group_url, "neoforge", fmt::format("{}.{}.{}.", first, second, third)};
  // Pairs compare the second number first: 1.20.2 and 1.21 pass, 1.19.4 does not.
  if (first == 1 && std::pair(second, third) >= std::pair(20u, 2u)) {
    return ReleaseLine{group_url, "neoforge", fmt::format("{}.{}.", second, third)};
  }
  return fail("NeoForge does not support Minecraft {}", game);
}

Result<ReleaseLine> release_line(Loader::Kind kind, const std::string& game) {
  if (kind == Loader::NeoForge) return neoforge_line(game);
  // Any kind but NeoForge ends up here, so callers must pass no other than these two. The dash
  // keeps 1.20 from taking in builds for 1.20.1.
  return ReleaseLine{https_url(hosts::forge_maven, "/net/minecraftforge"), "forge", game + "-"};
}

Result<Versions> list_maven_versions(const NetClient& client, Loader::Kind kind, const std::string& game) {
  // Comes before the download, so an unsupported game version fails without using the network.
  const auto line = TRY(release_line(kind, game));
  const auto xml = TRY(download_bytes(client, fmt::format("{}/{}/maven-metadata.xml", line.group_url, line.artifact)));
  auto listed = TRY(read_maven_versions(xml).context("Invalid loader version list"));
  auto versions = keep_loader_versions_with_prefix(std::move(listed), line.prefix);
  sort_newest_first(versions, game);
  return versions;
}

Result<Versions> list_fabric_versions(const NetClient& client, const std::string& game) {
  const auto answer = fetch_remote_json<json::Value>(client, fabric_versions_url(game));
  // These two answers are taken to mean that Fabric has nothing for this game version, which is an
  // empty list and not a failure.
  if (!answer && (is_http_status(answer.error(), 400) || is_http_status(answer.error(), 404))) return Versions{};
  if (!answer) return fail(answer.error());
  if (!answer->is_array()) return fail("Invalid Fabric versions");

  Versions versions;
  for (const auto& entry : answer->get_array()) {
    if (const auto version = json::as_text(json::at(json::at(entry, "loader"), "version")))
      versions.emplace_back(*version);
  }
  return versions;
}

// A failure gives null: promotions only add marks, and the list is still useful without them.
json::Value fetch_forge_promotions(const NetClient& client) {
  const auto url = https_url(hosts::forge_files, "/net/minecraftforge/forge/promotions_slim.json");
  return fetch_remote_json<json::Value>(client, url).value_or(nullptr);
}

/// Old Forge builds carry a suffix that modpacks leave out.
Result<std::string> complete_forge_version(const NetClient& client, const std::string& game, std::string version) {
  // Expects a version that already begins with the game version, as the listed ones do.
  const auto listed = TRY(list_maven_versions(client, Loader::Forge, game));
  if (std::ranges::count(listed, version) > 0) return version;
  // The dash stops a build 10.1 from matching 10.12. For example, `1.7.10-10.13.4.1614` finds
  // `1.7.10-10.13.4.1614-1.7.10`.
  const auto longer = std::ranges::find_if(listed, [&](const auto& each) { return each.starts_with(version + "-"); });
  // An unlisted version is returned as it came, and the failure is left to whoever fetches its
  // files.
  return longer != listed.end() ? *longer : version;
}

}  // namespace

Result<std::vector<LoaderVersion>> list_loader_versions(const NetClient& client, const std::string& game,
                                                        std::string_view kind) {
  // The game version becomes part of an address, so it is checked before any request.
  TRY(validate_version_identifier(game));
  Versions versions;
  json::Value promotions;
  if (kind == "fabric") {
    versions = TRY(list_fabric_versions(client, game));
  } else if (kind == "forge") {
    versions = TRY(list_maven_versions(client, Loader::Forge, game));
    if (!versions.empty()) promotions = fetch_forge_promotions(client);
  } else if (kind == "neoforge") {
    versions = TRY(list_maven_versions(client, Loader::NeoForge, game));
  } else if (kind != "vanilla") {
    // Vanilla is a known kind without builds, so it passes through with an empty list.
    return fail("Unknown loader");
  }
  return mark_forge_versions(versions, game, promotions);
}

std::string fabric_versions_url(std::string_view game) {
  return https_url(hosts::fabric_metadata, fmt::format("/v2/versions/loader/{}", game));
}

Result<std::string> find_installer_url(const NetClient& client, const std::string& game, const Loader& loader) {
  const auto line = TRY(release_line(loader.kind, game));
  auto version = loader.version;
  // Goes by the artifact and not by the kind, so it also covers NeoForge for 1.20.1: `47.1.5`
  // becomes `1.20.1-47.1.5`. It must precede the lookup below, which compares whole versions.
  if (line.artifact == "forge" && !version.starts_with(line.prefix)) version = line.prefix + version;
  if (loader.kind == Loader::Forge) version = TRY(complete_forge_version(client, game, version));
  // The artifact and version appear twice, as folders and in the file name:
  // `forge/1.20.1-47.1.5/forge-1.20.1-47.1.5-installer.jar`.
  return fmt::format("{0}/{1}/{2}/{1}-{2}-installer.jar", line.group_url, line.artifact, version);
}

}  // namespace velmor
