/*
 * Registers the commands that measure storage, return the cached report, clean cached files, trash
 * leftovers and open the data directory.
 */
#include "launcher/storage.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "storage/report.h"

namespace velmor {
namespace {

// Fails at once if a restart is already under way. Otherwise the watch gets the generation seen at
// the start, a way to read the current one, and the quit token. It refers to the app's activities,
// so the app must outlive the refresh.
Result<Report> storage_usage(App& app) {
  // Holds no activity, so that an update restart need not wait for it; the restart stops it instead.
  const RestartWatch restart{TRY(app.activities.ensure_not_restarting()),
                             [&activities = app.activities] { return activities.restart_generation(); },
                             app.quitting.get_token()};
  return refresh_storage_under_gate(*app.launcher, restart);
}

std::optional<Report> cached_storage_usage(Launcher& launcher) {
  return load_cached_storage_report(launcher.data_directory);
}

Result<> open_storage_folder(App& app) { return app.host.open_folder(app.launcher->data_directory); }

}  // namespace

void add_storage_commands(Commands& commands) {
  commands.add({.name = "storage_usage"}, storage_usage);
  commands.add({.name = "cached_storage_usage"}, cached_storage_usage);
  commands.add(
      {.name = "cleanup_storage", .activity = "cleaning cached files"}, keys("kind", "candidates"), clean_cached_files);
  commands.add({.name = "trash_storage_leftover", .activity = "moving a folder to the trash"},
               keys("path"),
               trash_storage_leftover);
  commands.add({.name = "open_storage_folder"}, open_storage_folder);
}

}  // namespace velmor
