// Where the loaders publish their versions, and which of them fit a game version.
#pragma once

#include "install/loaders/maven_versions.h"
#include "instances/instance.h"
#include "net/net_client.h"

namespace velmor {

/// Newest first, and always from the network. `kind` is a loader's name.
Result<std::vector<LoaderVersion>> list_loader_versions(const NetClient& client, const std::string& game,
                                                        std::string_view kind);

std::string fabric_versions_url(std::string_view game);

/// Of Forge or NeoForge. The version may be in the shorter form that modpacks use.
Result<std::string> find_installer_url(const NetClient& client, const std::string& game, const Loader& loader);

}  // namespace velmor
