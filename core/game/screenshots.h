// The screenshots of all instances. The page never sees a path: it names a picture by its instance and a key made of
// the file's name, and each use checks both again.
#pragma once

#include "instances/instance.h"
#include "json/json.h"
#include "os/image.h"

namespace velmor {

struct ScreenshotEntry {
  Uuid instance_id;
  std::string instance_name;
  std::string filename;
  /// In milliseconds since the Unix epoch.
  std::uint64_t modified = 0;
  std::uint64_t size = 0;
  std::string key;
};

struct ScreenshotList {
  std::vector<ScreenshotEntry> shots;
  /// The names of the instances whose folder cannot be read.
  std::vector<std::string> unavailable;
};

VELMOR_JSON_CODEC(ScreenshotList);

struct ScreenshotFile {
  Path path;
  os::ImageFormat format;
};

ScreenshotList list_instance_screenshots(const std::vector<Instance>& instances);

/// The file need not exist.
Result<ScreenshotFile> find_screenshot_file(const Instance& instance, std::string_view key);

/// Only while it is still the file that was listed with this time and size. One that is gone already is fine.
Result<> trash_screenshot_file(const Instance& instance, std::string_view key, std::uint64_t modified,
                               std::uint64_t size);

}  // namespace velmor
