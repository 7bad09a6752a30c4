// The folders in "games" that no instance names: what an interrupted creation, install or deletion left, or an
// instance whose record the player lost; and what a deletion left beside a folder of the player's choosing. The start
// keeps them, so the storage report shows each, and the player alone decides to move one to the trash.
#pragma once

#include "instances/instance.h"
#include "storage/records.h"

namespace velmor {

/// In the order of their paths, their bytes not yet counted. A folder that a pending pack install's journal may still
/// store is none of them.
Result<std::vector<LeftoverFolder>> find_leftover_folders(const Path& data_directory,
                                                          const std::vector<Instance>& instances);
/// Refuses a path that is no leftover folder now, so that a report read long ago cannot send an instance to the trash.
Result<> trash_leftover_folder(const Path& data_directory, const std::vector<Instance>& instances, const Path& path);

}  // namespace velmor
