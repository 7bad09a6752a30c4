/*
 * Registers two commands for the launcher's settings: one loads them from the data directory, the
 * other passes the given settings to the updates code and names an activity for it.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "instances/settings.h"
#include "launcher/launcher.h"
#include "updates/self_update.h"

namespace velmor {
namespace {

Result<Settings> launcher_settings(Launcher& launcher) { return load_launcher_settings(launcher.data_directory); }

}  // namespace

void add_preference_commands(Commands& commands) {
  commands.add({.name = "launcher_settings"}, launcher_settings);
  commands.add({.name = "save_launcher_settings", .activity = "saving launcher settings"},
               keys("settings"),
               updates::update_launcher_settings);
}

}  // namespace velmor
