// What a Java executable is can only be learnt by running it.
#pragma once

#include "game/launch_plan.h"

namespace velmor {

struct ProbedJava {
  Java java;
  Path home;
};

Platform host_platform();

Result<ProbedJava> probe_java_runtime(const Path& executable);

/// Makes sense of the properties that a runtime printed.
Result<ProbedJava> read_java_properties(const Path& executable, std::string_view output);

}  // namespace velmor
