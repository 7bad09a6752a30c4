/*
 * Joins the launcher's instances to the screenshot functions, looking up the owning instance by id
 * before a single file is touched.
 */
#include "launcher/screenshots.h"

#include "launcher/instances.h"

namespace velmor {
namespace {

// Replaces a lookup error with one fixed message, which TRY in both callers hands back before the
// key is used.
Result<Instance> screenshot_owner(Launcher& launcher, Uuid id) {
  auto instance = find_instance(launcher, id);
  if (!instance) return fail("Unknown instance");
  return instance;
}

}  // namespace

ScreenshotList list_screenshots(Launcher& launcher) { return list_instance_screenshots(list_instances(launcher)); }

Result<ScreenshotFile> resolve_screenshot_file(Launcher& launcher, Uuid instance_id, std::string_view key) {
  return find_screenshot_file(TRY(screenshot_owner(launcher, instance_id)), key);
}

Result<> trash_screenshot(Launcher& launcher, Uuid instance_id, std::string key, std::uint64_t modified,
                          std::uint64_t size) {
  return trash_screenshot_file(TRY(screenshot_owner(launcher, instance_id)), key, modified, size);
}

}  // namespace velmor
