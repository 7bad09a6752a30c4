// The Java runtimes that the machine offers. Only the two places that the user controls are looked at.
#pragma once

#include <span>

#include "game/launch_plan.h"

namespace velmor {

/// The canonical path. A bare name is looked up through PATH.
std::optional<Path> resolve_java_executable(const Path& path);

/// Those that exist, each once, in their order.
std::vector<Path> resolve_java_candidates(std::span<const Path> candidates);

/// The one on PATH, then the one in JAVA_HOME.
std::vector<Path> find_java_on_path();

/// Probes each afresh, and leaves out those that do not answer.
std::vector<Java> list_java_runtimes();

}  // namespace velmor
