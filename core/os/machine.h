// What the machine itself is: the memory that the game's heap is sized from, and the kernel that Java checks are kept
// for.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace velmor::os {

/// In bytes.
Result<std::uint64_t> physical_memory();
std::string kernel_release();

}  // namespace velmor::os
