#include "commands/families.h"
#include "commands/frame.h"
#include "updates/self_update.h"

namespace velmor {

void add_update_commands(Commands& commands) {
  // A check never fails towards the page: what it found arrives as "launcher-update".
  commands.add({.name = "check_launcher_update"}, keys("force"), [](App& app, bool force) {
    updates::run_update_check(app, force, false);
  });
  commands.add({.name = "download_launcher_update"}, updates::download_launcher_update);
  commands.add({.name = "install_launcher_update"}, updates::install_update);
  commands.add({.name = "development_access"}, updates::development_access);
  commands.add({.name = "launcher_update_status", .on_main_thread = true},
               [](App& app) { return app.updates->update_status_snapshot(); });
}

}  // namespace velmor
