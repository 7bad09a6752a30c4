/*
 * Binds the commands that check, preview and apply updates to installed mods. Only applying has an
 * activity, and it nudges the cleanup once it succeeds.
 */
#include "launcher/mod_updates.h"

#include "commands/families.h"
#include "commands/frame.h"

namespace velmor {
namespace {

auto installed_mod_versions(Launcher& launcher, Uuid id, std::string filename) {
  return list_installed_mod_versions(launcher, id, filename);
}

}  // namespace

void add_mod_update_commands(Commands& commands) {
  commands.add({.name = "check_mod_updates"}, keys("id"), find_mod_updates);
  commands.add({.name = "installed_mod_versions"}, keys("id", "filename"), installed_mod_versions);
  commands.add({.name = "preview_mod_updates"}, keys("id", "selected"), preview_selected_mod_updates);
  // Reads its own selection: nothing here carries over from a preview, so the page must send the
  // choice again.
  commands.add({.name = "apply_mod_updates", .activity = "updating installed mods", .nudges_cleanup = true},
               keys("id", "selected", "dependencies"),
               apply_selected_mod_updates);
}

}  // namespace velmor
