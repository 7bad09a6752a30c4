#include "commands/families.h"
#include "commands/frame.h"
#include "instances/settings.h"
#include "launcher/social.h"
#include "shell/cache_cleanup.h"

namespace velmor {
namespace {

Result<Settings> launcher_settings(Launcher& launcher) { return load_launcher_settings(launcher.data_directory); }

Result<> update_launcher_settings(App& app, const Settings& settings) {
  // A file that cannot be read is never overwritten.
  const auto stored = TRY(launcher_settings(*app.launcher));
  if (settings.update_channel == Channel::development && stored.update_channel != Channel::development) {
    const auto grant = TRY(check_development_access(*app.launcher));
    if (!grant) return fail("Development access is not available for the selected Minecraft account.");
  }
  TRY(write_launcher_settings(app.launcher->data_directory, settings));
  if (app.cache_cleanup) app.cache_cleanup->set_retention(settings.cache_retention_days);
  return {};
}

/// The page shows a failure beside the setting, where there is room for its first sentence only.
Result<Settings> save_launcher_settings(App& app, Settings settings) {
  if (const auto saved = update_launcher_settings(app, settings); !saved) return fail("{}", saved.error().message());
  return settings;
}

}  // namespace

void add_preference_commands(Commands& commands) {
  commands.add({.name = "launcher_settings"}, launcher_settings);
  commands.add({.name = "save_launcher_settings", .activity = "saving launcher settings"},
               keys("settings"),
               save_launcher_settings);
}

}  // namespace velmor
