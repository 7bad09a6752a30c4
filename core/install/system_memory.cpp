/*
 * Shifts the physical memory total by 20 bits, from bytes to MiB, and refuses one below
 * `min_heap_mb`.
 */
#include "install/system_memory.h"

#include "instances/memory.h"
#include "os/system.h"

namespace velmor {

Result<std::uint64_t> read_system_memory_mb() {
  const auto total = TRY(os::physical_memory().context("System memory query failed")) >> 20;
  if (total < min_heap_mb) return fail("Could not determine system memory");
  return total;
}

}  // namespace velmor
