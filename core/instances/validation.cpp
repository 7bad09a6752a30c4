/*
 * Decides whether an instance may be used and turns it into the JVM's arguments. Building the
 * arguments validates the instance first, then merges the preset's options with the user's by key,
 * looks for conflicting garbage collectors and appends the heap sizes. Options are judged by
 * prefix: those the launcher sets itself are refused, and of the rest only known kinds pass.
 */
#include "instances/validation.h"

#include <algorithm>

#include "instances/memory.h"
#include "net/url.h"

namespace velmor {
namespace {

/// The launcher sets these itself: the heap, the class path, the natives and the logging.
constexpr std::string_view managed_prefixes[] = {"-Xmx",
                                                 "-Xms",
                                                 "-Xmn",
                                                 "-XX:MaxHeapSize",
                                                 "-XX:InitialHeapSize",
                                                 "-XX:MaxRAM",
                                                 "-XX:MinRAM",
                                                 "-XX:InitialRAM",
                                                 "-XX:RAMPercentage",
                                                 "-cp",
                                                 "-classpath",
                                                 "--class-path",
                                                 "-jar",
                                                 "--module",
                                                 "-m",
                                                 "-Djava.library.path",
                                                 "-Dorg.lwjgl.librarypath",
                                                 "-Djava.class.path",
                                                 "-Dlog4j.configurationFile",
                                                 "-Dlog4j2.",
                                                 "-Dlog4j.",
                                                 "-Duser.dir"};

// The entry for -X lets -XX options through as well.
constexpr std::string_view accepted_prefixes[] = {"-D", "-X", "-ea", "-da", "-verbose"};

constexpr std::string_view garbage_collectors[] = {"-XX:+UseG1GC",
                                                   "-XX:+UseZGC",
                                                   "-XX:+UseParallelGC",
                                                   "-XX:+UseSerialGC",
                                                   "-XX:+UseShenandoahGC",
                                                   "-XX:+UseConcMarkSweepGC"};

// A prefix covers longer names too: -XX:MaxRAM also catches -XX:MaxRAMPercentage=50.
bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](auto prefix) { return text.starts_with(prefix); });
}

bool is_between(std::uint32_t value, std::uint32_t lowest, std::uint32_t highest) {
  return value >= lowest && value <= highest;
}

/// The preset's, then the user's.
std::vector<std::string> jvm_options_of(const Instance& instance) {
  auto options = instance.preset_jvm_args;
  // The order settles conflicts, as build_jvm_arguments lets a later option replace an earlier one
  // with the same key.
  options.insert(options.end(), instance.user_jvm_args.begin(), instance.user_jvm_args.end());
  return options;
}

}  // namespace

// Stops at the first broken rule, so only that one is reported.
Result<> validate_instance(const Instance& instance) {
  if (instance.icon_url && !is_allowed_download_host(*instance.icon_url)) return fail("Invalid instance icon URL");
  // The size is counted in bytes of the untrimmed name, so a character outside ASCII uses up more
  // than one.
  if (trim(instance.name).empty() || instance.name.size() > max_instance_name_bytes) {
    return fail("Name must contain 1–120 characters");
  }
  TRY(validate_version_identifier(instance.game_version));
  // The loader's version is looked at only for a modded instance; otherwise it may be empty.
  if (instance.loader.is_modded()) TRY(validate_version_identifier(instance.loader.version));
  if (!instance.directory.is_absolute()) return fail("Game directory must be absolute");
  // The minimum is held between 256 and the maximum, so a maximum below 256 fails here too, as no
  // minimum fits under it.
  if (!is_between(instance.memory_min_mb, min_heap_mb, instance.memory_max_mb) ||
      instance.memory_max_mb > max_heap_mb) {
    return fail("Memory must satisfy 256 ≤ minimum ≤ maximum ≤ 262144 MiB");
  }
  const auto& window = instance.window;
  if (window && !(is_between(window->width, 320, 16384) && is_between(window->height, 240, 16384))) {
    return fail("Window size must be between 320 × 240 and 16384 × 16384");
  }
  for (const auto& option : jvm_options_of(instance)) TRY(validate_jvm_option(option));
  return {};
}

Result<> validate_version_identifier(std::string_view identifier) {
  const auto is_allowed = [](char c) { return is_ascii_alphanumeric(c) || std::string_view("+-._").contains(c); };
  // Both dot names consist of allowed characters, so they are refused by name: in a path they
  // would mean the folder itself or its parent. A slash already fails the character test.
  if (identifier.empty() || identifier.size() > 199 || identifier == "." || identifier == ".." ||
      !std::ranges::all_of(identifier, is_allowed)) {
    return fail("Invalid version identifier");
  }
  return {};
}

Result<> validate_jvm_option(std::string_view option) {
  if (!option.starts_with('-') || option.contains('\0') || option.contains('\n') || option.contains('\r')) {
    return fail("Each JVM argument must be a single option, one per line");
  }
  // Must come before the accepted prefixes, since -Xmx4G would pass there as an -X option. The
  // same holds for the flag files below.
  if (starts_with_any(option, managed_prefixes)) return fail("Launcher-managed JVM option is not allowed: {}", option);
  if (option.starts_with("-XX:Flags=")) return fail("External JVM flag files are not supported");
  // An --add- option needs its value after an equals sign, because a value given as a separate
  // argument would not start with a dash.
  if (starts_with_any(option, accepted_prefixes) || (option.starts_with("--add-") && option.contains('='))) return {};
  return fail("Unsupported JVM option; use -D, -X, -XX or --add-…=value");
}

std::string jvm_option_key(std::string_view option) {
  // Drops the sign, so that switching a flag on and off shares a key: -XX:+UseG1GC and
  // -XX:-UseG1GC both give -XX:UseG1GC.
  if (option.starts_with("-XX:+") || option.starts_with("-XX:-")) return fmt::format("-XX:{}", option.substr(5));
  // These add up: a second --add-opens does not take the first one back.
  if (option.starts_with("--add-")) return std::string(option);
  // Both -Dx=1 and -Dx=2 give -Dx. Without an equals sign, find returns npos and the whole option
  // is the key.
  return std::string(option.substr(0, option.find('=')));
}

Result<std::vector<std::string>> build_jvm_arguments(const Instance& instance) {
  TRY(validate_instance(instance));

  std::vector<std::string> arguments;
  for (const auto& option : jvm_options_of(instance)) {
    const auto key = jvm_option_key(option);
    // The earlier option is erased and the new one appended, so the survivor stands at the later
    // place. An exact repeat collapses into one as well.
    std::erase_if(arguments, [&](const auto& earlier) { return jvm_option_key(earlier) == key; });
    arguments.push_back(option);
  }

  // Runs on the merged list and compares whole options, so a collector that the user switched off
  // with a minus does not count, and another may take its place.
  const auto is_selected = [&](auto collector) { return std::ranges::count(arguments, collector) > 0; };
  if (std::ranges::count_if(garbage_collectors, is_selected) > 1) {
    return fail("Multiple garbage collectors selected; remove the conflicting preset or user JVM option");
  }
  // No option in the list can set these already, as the validation refuses the -Xms and -Xmx
  // prefixes.
  arguments.push_back(fmt::format("-Xms{}M", instance.memory_min_mb));
  arguments.push_back(fmt::format("-Xmx{}M", instance.memory_max_mb));
  return arguments;
}

}  // namespace velmor
