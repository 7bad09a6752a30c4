// Keeps the backend told of who is signed in and who is playing. A failed pass concerns nobody: the next one follows.
#pragma once

#include <stop_token>

#include "shell/app.h"

namespace velmor {

/// Makes a pass every ten seconds, and at once when `App::backend_sync` is woken.
void backend_sync_loop(std::stop_token stop, App& app);

}  // namespace velmor
