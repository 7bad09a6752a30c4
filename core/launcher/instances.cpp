/*
 * Reads take the library lock for a single call and return values, so callers hold no lock
 * afterwards. Changes run as a callback inside `with_instance_mutation`, which supplies the
 * library to work on.
 */
#include "launcher/instances.h"

#include "content/store/provenance.h"
#include "launcher/locks.h"

namespace velmor {

std::vector<Instance> list_instances(Launcher& launcher) { return launcher.library.lock()->instances(); }

Result<Instance> find_instance(Launcher& launcher, Uuid id) { return launcher.library.lock()->find_instance(id); }

Result<Instance> create_instance(Launcher& launcher, std::string name, std::string game_version) {
  // No ID is passed, as the instance does not exist yet.
  return with_instance_mutation(
      launcher, std::nullopt, [&](InstanceLibrary& library) { return library.add_new_instance(name, game_version); });
}

Result<Instance> save_instance(Launcher& launcher, Instance instance) {
  return with_instance_mutation(launcher, instance.id, [&](InstanceLibrary& library) {
    // Stored as an update of the instance with this ID, not as a new one.
    return library.store_instance(instance, Storing::update);
  });
}

Result<Instance> unlink_modpack(Launcher& launcher, Uuid id) {
  return with_instance_mutation(
      launcher, id, [&](InstanceLibrary& library) { return library.unlink_instance_pack(id); });
}

Result<> delete_instance(Launcher& launcher, Uuid id) {
  return with_instance_mutation(launcher, id, [&](InstanceLibrary& library) {
    // The callback lets the removal record the sources of the instance's mods in the data
    // directory, and passes back any failure to do so.
    return library.remove_instance(id, [&](const Instance& instance) {
      return record_mod_sources_of_instance(launcher.data_directory, instance);
    });
  });
}

}  // namespace velmor
