/*
 * Keeps the launcher's preferences in one JSON file and hands the relevant part of them to new
 * instances. Loading and writing pass through the same validation, so a file edited by hand meets
 * the same rules as a change made in the launcher. The validation borrows the rules for instances
 * by applying the settings to a throwaway instance, and adds those for the fields that an instance
 * does not have.
 */
#include "instances/settings.h"

#include <algorithm>

#include "files/json_file.h"
#include "instances/validation.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<Settings> = json::record(
    "Settings",  //
    field<&Settings::minimize_on_launch>("minimizeOnLaunch").defaulted(),
    field<&Settings::restore_on_exit>("restoreOnExit").defaulted(),
    field<&Settings::memory_mode>("memoryMode").defaulted(), field<&Settings::memory_min_mb>("memoryMinMb").defaulted(),
    field<&Settings::memory_max_mb>("memoryMaxMb").defaulted(), field<&Settings::window>("window").defaulted(),
    field<&Settings::java_overrides>("javaOverrides").defaulted(), field<&Settings::jvm_args>("jvmArgs").defaulted(),
    field<&Settings::cache_retention_days>("cacheRetentionDays").defaulted(),
    field<&Settings::automatic_update_downloads>("automaticUpdateDownloads").defaulted(),
    field<&Settings::update_channel>("updateChannel").defaulted());
VELMOR_JSON_RECORD(Settings);

namespace {

constexpr std::string_view file_name = "launcher-settings.json";
// Zero is a period like the others here, and distinct from no period at all.
constexpr std::uint32_t retention_periods[] = {0, 7, 30, 90};

}  // namespace

Result<Settings> load_launcher_settings(const Path& data_directory) {
  const auto settings = TRY(read_json_file<Settings>(data_directory / file_name,
                                                     "Launcher settings are invalid; the original file was preserved"));
  // Not validated, as these are the built-in defaults with only the memory mode changed.
  if (!settings) return Settings{.memory_mode = MemoryMode::automatic};
  TRY(validate_settings(*settings));
  return *settings;
}

Result<> write_launcher_settings(const Path& data_directory, const Settings& settings) {
  // Comes before the write, so refused settings leave the stored file as it was.
  TRY(validate_settings(settings));
  return write_json_file(data_directory / file_name, settings);
}

Result<> validate_settings(const Settings& settings) {
  // What new instances start from must pass the rules for instances.
  auto trial = new_instance("Settings validation", "/");
  apply_settings_to_instance(settings, trial);
  // Building goes further than validating: two garbage collectors, for example, are found only
  // once the options are merged. The arguments themselves are dropped.
  TRY(build_jvm_arguments(trial));

  if (settings.cache_retention_days && std::ranges::count(retention_periods, *settings.cache_retention_days) == 0) {
    return fail("Choose a supported retention period");
  }
  for (const auto& [major, path] : settings.java_overrides) {
    if (major < 8 || major > 99 || !path.is_absolute()) {
      return fail("Java overrides require an absolute executable path and a Java major version");
    }
  }
  return {};
}

// Replaces these fields and merges nothing, so JVM options and Java overrides that the instance
// already had are lost.
void apply_settings_to_instance(const Settings& settings, Instance& instance) {
  instance.memory_mode = settings.memory_mode;
  instance.memory_min_mb = settings.memory_min_mb;
  instance.memory_max_mb = settings.memory_max_mb;
  instance.window = settings.window;
  instance.java_overrides = settings.java_overrides;
  instance.user_jvm_args = settings.jvm_args;
}

}  // namespace velmor
