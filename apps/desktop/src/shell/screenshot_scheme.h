// Serves screenshot://localhost/<instance>/<key> to the page: a small preview, or with "view=full" the file itself.
// Decoding takes much memory, so only two requests are worked on at a time.
#pragma once

#include "base/blocking_pool.h"
#include "host/scheme.h"

namespace velmor {

struct Launcher;

host::Scheme screenshot_scheme(Launcher& launcher, BlockingPool& pool);

}  // namespace velmor
