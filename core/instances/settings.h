// The launcher's preferences. No copy is kept in memory: whoever needs a value reads the file.
#pragma once

#include "instances/instance.h"

namespace velmor {

enum class Channel { stable, preview, development };

struct Settings {
  bool minimize_on_launch = true;
  bool restore_on_exit = true;
  /// A file without this key keeps its heap sizes; only a missing file means the automatic mode.
  MemoryMode memory_mode = MemoryMode::custom;
  std::uint32_t memory_min_mb = 512;
  std::uint32_t memory_max_mb = 2048;
  WindowConfig window;
  JavaOverrides java_overrides;
  std::vector<std::string> jvm_args;
  /// None switches the automatic clean-up off.
  std::optional<std::uint32_t> cache_retention_days = 30;
  bool automatic_update_downloads = true;
  Channel update_channel = Channel::preview;
};

template <>
inline constexpr auto json::words<Channel> = std::array{"stable", "preview", "development"};

VELMOR_JSON_CODEC(Settings);

Result<Settings> load_launcher_settings(const Path& data_directory);
Result<> write_launcher_settings(const Path& data_directory, const Settings& settings);
Result<> validate_settings(const Settings& settings);

/// Gives an instance what new instances start from.
void apply_settings_to_instance(const Settings& settings, Instance& instance);

}  // namespace velmor
