// The launcher's dealings with the maker's backend that reach beyond friends and presence.
#pragma once

#include "launcher/launcher.h"
#include "social/development_access.h"

namespace velmor {

/// Asks the backend about the selected account. None when that account has no access, or none is selected.
Result<std::optional<DevelopmentGrant>> check_development_access(Launcher& launcher);

/// For good. Waits for the backend end at once, and those for the sign-in services and the keyring soon.
void close_backend_sessions(Launcher& launcher);

}  // namespace velmor
