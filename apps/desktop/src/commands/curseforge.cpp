/*
 * Binds the CurseForge catalogue commands. For a plain query, with_client turns a member function
 * of CurseForgeClient into work that the frame can bind: it takes the launcher first, makes a new
 * client for the call and passes the arguments on in order. The other commands bind a launcher
 * function or a lambda directly.
 */
#include "catalog/curseforge/client.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/catalog.h"

namespace velmor {
namespace {

/// An argument that is read from JSON must own its text.
template <class Parameter>
using Owned = std::conditional_t<std::same_as<Parameter, std::string_view>, std::string, Parameter>;

/// The work of a command that passes its arguments on to a new client.
template <class Value, class... Parameters>
auto with_client(Result<Value> (CurseForgeClient::*operation)(Parameters...) const) {
  // The parameter types of the member function decide what the frame reads. A string_view becomes
  // a std::string here, which lives until the call returns, so the view made from it stays valid
  // throughout the query.
  return [operation](Launcher& launcher, Owned<Parameters>... arguments) -> Result<Value> {
    // When no client can be made, the command ends with that failure and the query is not tried.
    const auto client = TRY(new_curseforge_client(launcher.net));
    return (client.*operation)(arguments...);
  };
}

}  // namespace

void add_curseforge_commands(Commands& commands) {
  using Client = CurseForgeClient;
  // Makes no client and sends no query, so it can be answered on the main thread.
  commands.add({.name = "curseforge_available", .on_main_thread = true},
               [](App&) { return curseforge_key_configured(); });
  commands.add({.name = "curseforge_search"},
               keys("query", "kind", "offset", "options"),
               with_client(&Client::search_curseforge_mods));
  commands.add({.name = "curseforge_categories"}, keys("kind"), with_client(&Client::fetch_curseforge_categories));
  commands.add({.name = "curseforge_versions"}, keys("project", "id"), curseforge_versions);
  commands.add(
      {.name = "curseforge_project_description"}, keys("project"), with_client(&Client::fetch_curseforge_description));
  commands.add({.name = "curseforge_project_metadata"},
               keys("project"),
               with_client(&Client::fetch_curseforge_project_metadata));
  commands.add({.name = "curseforge_version_downloads"},
               keys("project", "page"),
               with_client(&Client::fetch_curseforge_file_stats));

  commands.add({.name = "provider_project_icon"}, keys("project"), provider_project_icon);
  commands.add({.name = "project_version_changelog"}, keys("project", "version"), project_version_changelog);
}

}  // namespace velmor
