/*
 * Binds the Modrinth catalogue commands. Some make a ModrinthClient from the launcher's network
 * and run one query, while the others bind launcher functions directly. None has an activity, so
 * an update restart does not wait for them.
 */
#include "catalog/modrinth/client.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/catalog.h"
#include "launcher/content_index.h"

namespace velmor {
namespace {

// The client is a temporary that ends with the return statement, so it serves one query and keeps
// no state between calls.
auto modrinth_categories(Launcher& launcher) { return ModrinthClient(launcher.net).fetch_modrinth_categories(); }

auto modrinth_discovery_details(Launcher& launcher, const std::vector<std::string>& ids) {
  return ModrinthClient(launcher.net).fetch_modrinth_projects(ids);
}

auto modrinth_project_members(Launcher& launcher, const std::string& project) {
  return ModrinthClient(launcher.net).fetch_modrinth_project_members(project);
}

}  // namespace

void add_modrinth_commands(Commands& commands) {
  commands.add({.name = "modrinth_search"}, keys("query", "kind", "id", "offset", "options"), modrinth_search);
  commands.add({.name = "modrinth_categories"}, modrinth_categories);
  commands.add({.name = "modrinth_versions"}, keys("project", "id"), modrinth_versions);
  commands.add({.name = "modrinth_discovery_details"}, keys("ids"), modrinth_discovery_details);
  commands.add({.name = "modrinth_project_members"}, keys("project"), modrinth_project_members);
  commands.add({.name = "identify_modrinth_projects"}, keys("hashes"), identify_modrinth_hashes);
}

}  // namespace velmor
