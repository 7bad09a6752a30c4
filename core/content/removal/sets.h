// What else a removal touches. The page shows both lists before it asks, and the removal works them out again, so that
// nothing is removed on the strength of a stale list.
#pragma once

#include "content/inventory/entries.h"

namespace velmor {

using FileNames = std::vector<std::string>;

/// Everything that requires the file, directly or through others. Sorted.
FileNames find_dependent_mods(const std::vector<ContentEntry>& entries, std::string_view filename);

/// The files that were installed for the selection and that nothing else needs. Sorted.
FileNames find_unused_dependencies(const std::vector<ContentEntry>& entries, const FileNames& selection);

}  // namespace velmor
