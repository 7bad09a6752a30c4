// Forge and NeoForge. Their installers take a minute and need the network, so a finished installation is recorded with
// the files that it made, and is done again only when one of those has changed.
#pragma once

#include "install/loaders/loaders.h"

namespace velmor {

/// Returns the loader's launch profile. The libraries that it lists without an address then exist.
Result<json::Value> install_forge(const LoaderSetting& setting, const Loader& loader);

}  // namespace velmor
