// The screenshots of all instances, as the page lists, shows and deletes them.
#pragma once

#include "game/screenshots.h"
#include "launcher/launcher.h"

namespace velmor {

ScreenshotList list_screenshots(Launcher& launcher);
Result<ScreenshotFile> resolve_screenshot_file(Launcher& launcher, Uuid instance_id, std::string_view key);
Result<> trash_screenshot(Launcher& launcher, Uuid instance_id, std::string key, std::uint64_t modified,
                          std::uint64_t size);

}  // namespace velmor
