// Changes to one installed file. Each is a single rename or a single write, after all its checks, so one that is
// refused changes nothing. The caller has the instance to itself.
#pragma once

#include "instances/content_kind.h"

namespace velmor {

/// `action` is "enable", "disable" or "remove". This removal writes no receipt, so it cannot be undone.
Result<> change_content_file(const Instance& instance, ContentKind kind, std::string_view filename,
                             std::string_view action, const Path& data_directory);

/// A managed file is a dependency, offered for removal once nothing needs it; any other is kept by the player.
Result<> set_content_managed_flag(const Instance& instance, ContentKind kind, std::string_view filename, bool managed,
                                  const Path& data_directory);

}  // namespace velmor
