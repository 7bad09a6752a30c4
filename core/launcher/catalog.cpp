/*
 * Answers catalogue requests by choosing a client and, where an instance is given, narrowing the
 * request to its game version and loader. An instance that cannot be found, or a loader without a
 * name, ends the call before any catalogue is asked. Requests about a single project pick the
 * catalogue from the form of the project's id.
 */
#include "launcher/catalog.h"

#include "catalog/curseforge/client.h"
#include "catalog/modrinth/client.h"
#include "launcher/instances.h"

namespace velmor {
namespace {

/// Both are empty without an instance.
struct InstanceContext {
  std::string game_version;
  std::string loader;
};

Result<InstanceContext> instance_context(Launcher& launcher, std::optional<Uuid> id) {
  if (!id) return InstanceContext{};
  const auto instance = TRY(find_instance(launcher, *id));
  const auto loader = TRY(modrinth_loader_name(instance.loader));
  return InstanceContext{instance.game_version, std::string(loader)};
}

}  // namespace

Result<Search> modrinth_search(Launcher& launcher, const std::string& query, const std::string& kind,
                               std::optional<Uuid> id, std::uint64_t offset, std::optional<SearchOptions> options) {
  const auto context = TRY(instance_context(launcher, id));
  auto filters = options.value_or(SearchOptions{});
  if (id) {
    // Only these two filters are replaced; whatever else the options hold still applies.
    filters.game = context.game_version;
    filters.loaders = {context.loader};
  }
  return ModrinthClient(launcher.net).search_modrinth(query, kind, offset, filters);
}

Result<std::vector<Version>> modrinth_versions(Launcher& launcher, const std::string& project, std::optional<Uuid> id) {
  const auto context = TRY(instance_context(launcher, id));
  auto versions = TRY(ModrinthClient(launcher.net).list_versions(project, context.game_version, context.loader));
  if (id) {
    // The answer is checked once more against the instance. Erasing keeps the order of the
    // remaining versions. Without an instance there is nothing to check against, so the list stays
    // whole.
    std::erase_if(versions, [&](const Version& version) {
      return !check_version_compatible(version, context.game_version, context.loader);
    });
  }
  return versions;
}

Result<std::vector<Version>> curseforge_versions(Launcher& launcher, const std::string& project,
                                                 std::optional<Uuid> id) {
  const auto context = TRY(instance_context(launcher, id));
  // Creating this client can fail, unlike constructing the Modrinth one, so it is unwrapped before
  // use.
  const auto client = TRY(new_curseforge_client(launcher.net));
  return client.list_versions(project, context.game_version, context.loader);
}

Result<std::optional<std::string>> provider_project_icon(Launcher& launcher, const std::string& project) {
  if (!is_curseforge_id(project)) return ModrinthClient(launcher.net).fetch_modrinth_project_icon(project);
  const auto client = TRY(new_curseforge_client(launcher.net));
  return client.fetch_curseforge_project_icon(project);
}

Result<std::string> project_version_changelog(Launcher& launcher, const std::string& project,
                                              const std::string& version) {
  // Modrinth finds a changelog by the version alone; the CurseForge call needs the project too.
  if (!is_curseforge_id(project)) return ModrinthClient(launcher.net).fetch_modrinth_changelog(version);
  const auto client = TRY(new_curseforge_client(launcher.net));
  return client.fetch_curseforge_changelog(project, version);
}

}  // namespace velmor
