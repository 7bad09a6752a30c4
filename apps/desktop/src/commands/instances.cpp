#include "launcher/instances.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "files/managed_path.h"

namespace velmor {
namespace {

Result<> open_instance_folder(App& app, Uuid id, std::optional<ContentKind> kind) {
  const auto instance = find_instance(*app.launcher, id);
  if (!instance) return fail("Instance no longer exists");
  if (!kind) return app.host.open_folder(instance->directory);

  const auto folder = TRY(resolve_managed_path(instance->directory, folder_name(*kind)));
  TRY(os::create_directories(folder));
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
