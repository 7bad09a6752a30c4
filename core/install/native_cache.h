// The folder that an instance's game loads its native libraries from. It is kept between launches for as long as its
// receipt still describes it exactly, and otherwise replaced whole.
#pragma once

#include "install/libraries.h"

namespace velmor {

/// Returns the folder, which lies in `root`.
Result<Path> prepare_native_cache(const NetClient& client, const Path& root, const VersionProfile& profile,
                                  const Java& java, std::span<const NativeArchive> archives);

}  // namespace velmor
