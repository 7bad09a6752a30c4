// The files inside the executable. The build defines them: see embed-files.ts.
#pragma once

#include "shell/page_assets.h"

namespace velmor {

extern const PageAssets embedded_page;
/// A PNG picture.
extern const std::string_view embedded_icon;

}  // namespace velmor
