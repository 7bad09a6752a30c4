/*
 * Turns names, paths and the environment into canonical paths of executables, and probes them
 * where a list of runtimes is wanted. The lookups share one resolver, so two links to the same
 * file end up as one path.
 */
#include "install/java/discovery.h"

#include <algorithm>

#include "install/java/probe.h"
#include "os/environment.h"
#include "os/file.h"

namespace velmor {
namespace {

std::optional<Path> canonical_file(const Path& path) {
  const auto canonical = os::canonical(path);
  return canonical && os::is_file(*canonical) ? std::optional(*canonical) : std::nullopt;
}

}  // namespace

std::optional<Path> resolve_java_executable(const Path& path) {
  // A path with a folder in it is not looked up on PATH, even when it leads nowhere.
  if (path.has_parent_path()) return canonical_file(path);

  const auto folders = os::environment_variable("PATH").value_or("");
  for (const Path folder : split(folders, ':')) {
    // To a shell an empty entry means the current folder; here it is skipped.
    if (folder.empty()) continue;
    if (auto executable = canonical_file(folder / path)) return executable;
  }
  return std::nullopt;
}

std::vector<Path> resolve_java_candidates(std::span<const Path> candidates) {
  std::vector<Path> found;
  for (const auto& candidate : candidates) {
    const auto executable = resolve_java_executable(candidate);
    // Compared after resolving, so a JAVA_HOME whose executable is also the one on PATH is listed
    // once.
    if (executable && std::ranges::count(found, *executable) == 0) found.push_back(*executable);
  }
  return found;
}

std::vector<Path> find_java_on_path() {
  std::vector<Path> candidates{"java"};
  if (const auto home = os::environment_variable("JAVA_HOME")) candidates.push_back(Path(*home) / "bin/java");
  return resolve_java_candidates(candidates);
}

std::vector<Java> list_java_runtimes() {
  std::vector<Java> runtimes;
  for (const auto& executable : find_java_on_path()) {
    if (const auto probed = probe_java_runtime(executable)) runtimes.push_back(probed->java);
  }
  return runtimes;
}

}  // namespace velmor
