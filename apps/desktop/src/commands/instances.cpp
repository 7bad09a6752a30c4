#include "launcher/instances.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "files/managed_path.h"
#include "launcher/launcher.h"

namespace velmor {
namespace {

Result<> open_instance_folder(App& app, Uuid id, std::optional<ContentKind> kind) {
  const auto folder = TRY([&]() -> Result<Path> {
    // Under the library lock, which a pack version switch holds while the directory is away: a folder made in that
    // moment would bring back an empty instance directory, and neither the switch nor its recovery could go on.
    const auto library = app.launcher->library.lock();
    const auto instance = library->find_instance(id);
    if (!instance) return fail("Instance no longer exists");
    if (!kind) return instance->directory;
    return ensure_content_directory(*instance, *kind);
  }());
  return app.host.open_folder(folder);
}

}  // namespace

void add_instance_commands(Commands& commands) {
  commands.add({.name = "instances"}, list_instances);
  commands.add(
      {.name = "create_instance", .activity = "creating an instance"}, keys("name", "gameVersion"), create_instance);
  commands.add({.name = "save_instance", .activity = "saving instance settings"}, keys("instance"), save_instance);
  commands.add({.name = "unlink_modpack", .activity = "unlinking a modpack"}, keys("id"), unlink_modpack);
  commands.add({.name = "delete_instance", .activity = "removing an instance", .nudges_cleanup = true},
               keys("id"),
               delete_instance);
  commands.add({.name = "open_instance_folder"}, keys("id", "kind"), open_instance_folder);
}

}  // namespace velmor
