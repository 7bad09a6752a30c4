// Names and addresses that catalogues and packs give for their files. A name must be safe here, and also on every
// other system that the pack may be shared with.
#pragma once

#include <string_view>

#include "base/path.h"
#include "net/url.h"

namespace velmor {

/// The rules for the text alone: for a name that has no folder yet.
Result<> check_portable_path(std::string_view relative);
/// Joins a path that passes them onto `root`, and refuses links on the way.
Result<Path> resolve_portable_path(const Path& root, std::string_view relative);

/// The hosts from which Modrinth releases and pack files may come.
Result<> check_pack_download_host(std::string_view url);
/// The only hosts, besides the API, that are sent the CurseForge key.
bool is_curseforge_download_host(const Url& url);

}  // namespace velmor
