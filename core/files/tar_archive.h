// Unpacking tar.gz archives. Whatever an archive says, nothing is written outside the destination or through a link,
// and no link that it leaves behind leads out.
#pragma once

#include "base/path.h"
#include "base/result.h"

namespace velmor {

/// Keeps execute bits and inner links. What was written before a failure stays, so unpack into a temporary folder.
Result<> extract_tar_gz(const Path& archive, const Path& destination);

}  // namespace velmor
