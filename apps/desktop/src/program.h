// Where the parts of the desktop program meet: set-up, the main loop and the way out, on whichever host it is given.
#pragma once

#include "host/host.h"
#include "shell/page_assets.h"

namespace velmor {

/// Returns the program's exit code.
int run_desktop_app(host::Host& host, const PageAssets& page = {});

}  // namespace velmor
