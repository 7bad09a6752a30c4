// The checked way to address a file below a folder that the launcher manages: no name from outside may leave that
// folder, by its components or through a link.
#pragma once

#include <string_view>

#include "base/path.h"
#include "base/result.h"

namespace velmor {

/// Joins a relative path of plain names, separated by "/", onto `base`.
Result<Path> join_artifact_path(const Path& base, std::string_view relative);
/// The same checks, without the join.
Result<> check_artifact_path(std::string_view relative);

/// Refuses a path that is a link or has one among its ancestors. The path need not exist.
Result<> reject_symlinked_path(const Path& path);

/// Both of the above.
Result<Path> resolve_managed_path(const Path& base, std::string_view relative);

}  // namespace velmor
