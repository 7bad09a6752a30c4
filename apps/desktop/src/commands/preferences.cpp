#include "commands/families.h"
#include "commands/frame.h"
#include "instances/settings.h"
#include "launcher/launcher.h"
#include "updates/self_update.h"

namespace velmor {
namespace {

Result<Settings> launcher_settings(Launcher& launcher) { return load_launcher_settings(launcher.data_directory); }

/// The page shows a failure beside the setting, where there is room for its first sentence only.
Result<Settings> save_launcher_settings(App& app, Settings settings) {
  return updates::update_launcher_settings(app, settings);
}

}  // namespace

void add_preference_commands(Commands& commands) {
  commands.add({.name = "launcher_settings"}, launcher_settings);
  commands.add({.name = "save_launcher_settings", .activity = "saving launcher settings"},
               keys("settings"),
               save_launcher_settings);
}

}  // namespace velmor
