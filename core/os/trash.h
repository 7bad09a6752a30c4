// The user's trash, through GIO, so that a deletion can be undone from the desktop.
#pragma once

#include "base/path.h"
#include "base/result.h"

namespace velmor::os {

/// Whether the entry can be taken out of its folder at all, to the trash or for good: its folder must be writable
/// (else the system's EACCES or EROFS), and the entry no mount point of its own (else EBUSY).
Result<> check_leaves_folder(const Path& path);
/// Moves a file or folder to the user's trash.
Result<> move_to_trash(const Path& path);

}  // namespace velmor::os
