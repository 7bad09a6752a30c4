/*
 * Runs an executable so that it prints its properties, and turns that text into a major version,
 * an architecture, a system version and a home. Running and parsing are separate functions, so
 * text can be parsed without a process.
 */
#include "install/java/probe.h"

#include <algorithm>

#include "game/java_command.h"

namespace velmor {
namespace {

/// Generous, for a cold disk; it only keeps a program that is not Java from blocking every launch.
constexpr auto probe_timeout = 60s;

Result<std::string_view> read_java_property(std::string_view output, std::string_view name) {
  // The " = " is part of the match, so "java.version" does not find "java.version.date = 2024".
  // The result is a view into `output`, which has to outlive it.
  const auto start = fmt::format("{} = ", name);
  for (const auto line : split_lines(output)) {
    if (trim(line).starts_with(start)) return trim(line).substr(start.size());
  }
  return fail("Java did not report {}", name);
}

/// Up to 8, versions were called "1.8.0_392".
Result<std::uint32_t> major_of(std::string_view version) {
  constexpr std::string_view separators = ".-+";
  const auto first_part = [&](std::string_view text) { return text.substr(0, text.find_first_of(separators)); };
  auto part = first_part(version);
  // "1.8.0_392" gives "1" at first; without its first two characters it is "8.0_392", which gives
  // 8. The minimum matters for a bare "1", where substr would throw at position 2.
  if (part == "1") part = first_part(version.substr(std::min<std::size_t>(2, version.size())));

  if (const auto major = parse_integer<std::uint32_t>(part)) return *major;
  // The parse has failed by now, and the rest finds out why. Text that is neither empty nor has a
  // non-digit must be a number beyond 32 bits.
  if (part.empty()) return fail("cannot parse integer from empty string");
  if (!std::ranges::all_of(part, is_ascii_digit)) return fail("invalid digit found in string");
  return fail("number too large to fit in target type");
}

Result<std::string> architecture_of(std::string_view name) {
  // Several names for one architecture become the spelling that host_platform uses, so that the
  // two can be compared as text.
  if (name == "x86" || name == "i386") return "x86";
  if (name == "amd64" || name == "x86_64") return "x86_64";
  if (name == "arm64" || name == "aarch64") return "aarch64";
  return fail("Unsupported Java architecture");
}

}  // namespace

Platform host_platform() { return {.os = "linux", .arch = "x86_64"}; }

Result<ProbedJava> probe_java_runtime(const Path& executable) {
  const auto command = java_command(executable, {"-XshowSettings:properties", "-version"});
  const auto finished = TRY(os::run(command, probe_timeout).context("Cannot run Java"));
  if (finished.exit_code != 0) return fail("Java executable failed");
  // Java prints these settings to standard error, not to standard output.
  return read_java_properties(executable, finished.errors);
}

Result<ProbedJava> read_java_properties(const Path& executable, std::string_view output) {
  Java java{.platform = host_platform()};
  const auto version = TRY(read_java_property(output, "java.version"));
  java.major = TRY(major_of(version));
  const auto architecture = TRY(read_java_property(output, "os.arch"));
  java.platform.arch = TRY(architecture_of(architecture));
  java.platform.version = TRY(read_java_property(output, "os.version"));
  const Path home = TRY(read_java_property(output, "java.home"));
  // For a bare "java" and a home of "/jre" the path becomes "/jre/bin/java".
  java.path = executable.is_absolute() ? executable : home / "bin/java";
  return ProbedJava{std::move(java), home};
}

}  // namespace velmor
