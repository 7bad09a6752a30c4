// The three values that the launcher shows from a Forge or NeoForge "mods.toml". This scans lines and is no TOML
// parser, so a file that is malformed somewhere else still gives its name.
#pragma once

#include <string_view>

#include "content/details/archive_details.h"

namespace velmor {

/// Of the first mod that the file declares. The icon path is as written.
ArchiveDetails scan_mods_toml(std::string_view text);

}  // namespace velmor
