// The launcher's operations on the instance list.
#pragma once

#include "launcher/launcher.h"

namespace velmor {

std::vector<Instance> list_instances(Launcher& launcher);
// Gives a separate value: changing it does not change the library until it goes through
// `save_instance`.
Result<Instance> find_instance(Launcher& launcher, Uuid id);

Result<Instance> create_instance(Launcher& launcher, std::string name, std::string game_version);
// Takes the whole record, so start from a fresh `find_instance`.
Result<Instance> save_instance(Launcher& launcher, Instance instance);
Result<Instance> unlink_modpack(Launcher& launcher, Uuid id);
Result<> delete_instance(Launcher& launcher, Uuid id);

}  // namespace velmor
