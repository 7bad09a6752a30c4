// Which Java runs a game. Its major version must be exactly the one that the profile names: old games and loaders
// break on newer runtimes.
#pragma once

#include "install/java/check_cache.h"
#include "net/net_client.h"

namespace velmor {

struct JavaRequest {
  std::uint32_t major;
  /// The player's own choice, which is never passed over.
  std::optional<Path> configured;
};

/// The configured runtime; else one downloaded earlier, one of the machine's, or a new download.
Result<Java> resolve_java_runtime(const NetClient& client, JavaCheckCache& checks, const JavaRequest& request);

}  // namespace velmor
