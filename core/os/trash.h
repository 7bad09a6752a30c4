// The user's trash, through GIO, so that a deletion can be undone from the desktop.
#pragma once

#include "base/path.h"
#include "base/result.h"

namespace velmor::os {

/// Moves a file or folder to the user's trash.
Result<> move_to_trash(const Path& path);

}  // namespace velmor::os
