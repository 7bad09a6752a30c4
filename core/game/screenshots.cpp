/*
 * Lists the screenshots of the instances and turns the page's key back into a file. A key is the
 * file's name in unpadded URL-safe base64, and listing and lookup put that name through the same
 * two checks, is_plain_name and format_of. Trashing goes through the lookup first and then
 * compares the file with the time and size that were listed.
 */
#include "game/screenshots.h"

#include "base/encoding.h"
#include "files/managed_path.h"
#include "os/trash.h"

namespace velmor {

template <>
constexpr auto json::fields<ScreenshotEntry> = json::record(
    "ScreenshotEntry",  //
    json::field<&ScreenshotEntry::instance_id>("instanceId"),
    json::field<&ScreenshotEntry::instance_name>("instanceName"), json::field<&ScreenshotEntry::filename>("filename"),
    json::field<&ScreenshotEntry::modified>("modified"), json::field<&ScreenshotEntry::size>("size"),
    json::field<&ScreenshotEntry::key>("key"));

template <>
constexpr auto json::fields<ScreenshotList> = json::record("ScreenshotList",  //
                                                           json::field<&ScreenshotList::shots>("shots"),
                                                           json::field<&ScreenshotList::unavailable>("unavailable"));

VELMOR_JSON_RECORD(ScreenshotList);

namespace {

constexpr auto screenshots_folder = "screenshots";

/// Of a plain name, whose extension begins at its last dot unless that is its first character.
std::optional<os::ImageFormat> format_of(std::string_view name) {
  // The extension runs from the last dot and is compared in lower case: "a.b.PNG" gives ".png",
  // while ".png" alone has no extension and is left out.
  const auto dot = name.rfind('.');
  if (dot == 0 || dot == name.npos) return std::nullopt;
  const auto extension = to_ascii_lower(name.substr(dot));
  if (extension == ".png") return os::ImageFormat::png;
  if (extension == ".jpg" || extension == ".jpeg") return os::ImageFormat::jpeg;
  if (extension == ".webp") return os::ImageFormat::webp;
  return std::nullopt;
}

// The name gets joined to the screenshots folder, so it must be a single path component: a slash
// or ".." would lead elsewhere, and a NUL would end the path early in system calls.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0') &&
         is_valid_utf8(name);
}

Result<> add_screenshots(const Instance& instance, std::vector<ScreenshotEntry>& shots) {
  const auto folder = TRY(resolve_managed_path(instance.directory, screenshots_folder));
  const auto is_image_name = [](std::string_view name) { return is_plain_name(name) && format_of(name); };
  const auto entries = os::inspect_directory(folder, is_image_name);
  // An instance without the folder simply has no screenshots, which is no error; other failures
  // return before anything is added to shots.
  if (!entries) return entries.error().is_not_found() ? Result<>() : fail(entries.error());

  for (const auto& [name, info] : *entries) {
    if (!info.is_file()) continue;
    shots.push_back(
        {instance.id, instance.name, name, unix_milliseconds(info.modified), info.size, to_base64_url(name)});
  }
  return {};
}

}  // namespace

ScreenshotList list_instance_screenshots(const std::vector<Instance>& instances) {
  ScreenshotList list;
  for (const auto& instance : instances) {
    if (!add_screenshots(instance, list.shots)) list.unavailable.push_back(instance.name);
  }
  return list;
}

Result<ScreenshotFile> find_screenshot_file(const Instance& instance, std::string_view key) {
  const auto name = from_base64_url(key);
  if (!name) return fail("Screenshot key is not unpadded URL-safe base64");
  // The next check would refuse such a name too; asked first, it gets a message of its own.
  if (!is_valid_utf8(*name)) return fail("Screenshot name is not valid UTF-8");
  if (!is_plain_name(*name)) return fail("Invalid screenshot name");
  const auto format = format_of(*name);
  if (!format) return fail("Unsupported screenshot format");

  // Not a portable name: whatever was listed must open, and other programs put ":" in their times.
  const auto path = instance.directory / screenshots_folder / *name;
  TRY(reject_symlinked_path(path));
  return ScreenshotFile{path, *format};
}

Result<> trash_screenshot_file(const Instance& instance, std::string_view key, std::uint64_t modified,
                               std::uint64_t size) {
  const auto file = TRY(find_screenshot_file(instance, key));
  const auto info = TRY(os::find_entry(file.path));
  if (!info) return {};
  // A picture that was replaced under the same name since the listing is refused; times are
  // compared in whole milliseconds, as add_screenshots lists them.
  if (!info->is_file() || info->size != size || unix_milliseconds(info->modified) != modified) {
    return fail("This screenshot has changed. Reopen it before deleting it.");
  }
  return os::move_to_trash(file.path).context("Couldn’t move the screenshot {} to the trash", file.path);
}

}  // namespace velmor
