// Changes to one installed file. Each is a single rename or a single write, after all its checks, so one that is
// refused changes nothing. The caller has the instance to itself.
#pragma once

#include "content/removal/removal.h"

namespace velmor {

/// `action` is "enable", "disable" or "remove". A removal is that of the file alone, as `remove_instance_content`
/// makes it, and gives its batch: it can be undone, and a mod's is finished by the next start at the latest.
Result<std::optional<RemovalResult>> change_content_file(const Instance& instance, ContentKind kind,
                                                         std::string_view filename, std::string_view action,
                                                         const Path& data_directory);

/// A managed file is a dependency, offered for removal once nothing needs it; any other is kept by the player.
Result<> set_content_managed_flag(const Instance& instance, ContentKind kind, std::string_view filename, bool managed,
                                  const Path& data_directory);

}  // namespace velmor
