// The steps by which an installer patches the client: small Java programs whose arguments are spelt in the install
// profile. We run them ourselves for installers that can only be used through their window.
#pragma once

#include "install/loaders/installer.h"

namespace velmor {

/// The libraries that the client's steps are given by name. Most are made by one of them.
Result<std::vector<Path>> list_processor_files(const LoaderSetting& setting, const Installer& installer);

/// The install profile's libraries must be in place.
Result<> run_processors(const LoaderSetting& setting, const Installer& installer);

}  // namespace velmor
