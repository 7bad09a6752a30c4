// What a pack version switch must not lose: worlds, options, logs, the player's own mods and edits. The old instance
// directory is only read; everything worth keeping is linked or copied into the staging folder of the new version,
// byte for byte and under the same name, and a file that would collide with the new version refuses the switch.
#pragma once

#include "instances/instance.h"

namespace velmor {

/// Carries the player's files from `instance.directory` into `staging` and merges their manifest records.
Result<> apply_pack_files(const Path& data_directory, const Instance& instance, const Path& staging);

/// Refuses an instance directory that the switch could not move and later delete without harm: one that holds a link
/// outside the store or another file system's mount point.
Result<> check_switchable_directory(const Path& data_directory, const Path& directory);

}  // namespace velmor
