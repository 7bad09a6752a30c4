// The mod loaders. Each comes down to a second profile that is merged into the game's.
#pragma once

#include "install/profile/metadata.h"
#include "instances/instance.h"
#include "net/net_client.h"

namespace velmor {

/// The installed game that a loader is added to.
struct LoaderSetting {
  const NetClient& client;
  const Path& cache;
  const std::string& game_version;
  const Java& java;
  const Path& client_jar;
  const std::function<void(std::string_view)>& log;
};

/// Installs the loader if need be, and merges its profile into `base`.
Result<VersionProfile> resolve_loader_profile(const LoaderSetting& setting, const Loader& loader, VersionProfile base);

}  // namespace velmor
