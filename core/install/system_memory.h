// The machine's memory, from which the game's heap is sized.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace velmor {

Result<std::uint64_t> read_system_memory_mb();

}  // namespace velmor
