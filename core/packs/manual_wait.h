// Waiting for CurseForge files that only the website hands out. The player downloads them in a browser; the wait
// watches the download folder for them, by name (also with a browser's copy counter), size and SHA-1, takes them into
// the store and marks them verified. A file of the right name but other bytes is an impostor and stays where it is.
#pragma once

#include <functional>

#include "catalog/curseforge/records.h"
#include "content/store/manual_downloads.h"
#include "packs/progress.h"

namespace velmor {

class CurseForgeClient;

struct ManualFileRequest {
  curseforge::File curseforge_file;
  ManualFile record;
};

/// The pack archive itself, when it has no download address; empty otherwise.
Result<std::vector<ManualFileRequest>> manual_files_for_curseforge_file(const Path& data_directory,
                                                                        const curseforge::File& file,
                                                                        const CurseForgeClient& client);

/// "Pack (1).jar" → "Pack.jar". Only the last counter goes; none when there is none.
std::optional<std::string> strip_download_copy_suffix(std::string_view name);

/// Publishes the requests, and waits until every one is in the store while `step` runs on this thread. Without a
/// folder the store alone is watched, for files that the player imports by other means.
Result<> wait_for_manual_downloads(std::vector<ManualFileRequest> requests, const Path& data_directory,
                                   const std::optional<Path>& folder, PackInstallProgress& progress,
                                   const std::function<Result<>()>& step = {});

}  // namespace velmor
