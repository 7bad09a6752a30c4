/*
 * Turns the machine's memory into heap sizes for a game. A total in MiB loses a reserve for the
 * system, and the request, taken from the pack or from a default, is rounded up to a step and cut
 * to what remains. Only the first step asks the system; the rest is arithmetic on the total it is
 * given.
 */
#include "instances/memory.h"

#include <algorithm>

#include "os/machine.h"

namespace velmor {
namespace {

constexpr std::uint64_t step = 256;

/// The largest whole number of steps within `size`, but a heap that the rules allow.
std::uint32_t heap_within(std::uint64_t size) {
  return std::clamp<std::uint64_t>(size / step * step, min_heap_mb, max_heap_mb);
}

std::uint64_t divide_up(std::uint64_t value, std::uint64_t divisor) { return value / divisor + (value % divisor != 0); }

}  // namespace

Result<std::uint64_t> read_system_memory_mb() {
  const auto total = TRY(os::physical_memory().context("System memory query failed")) >> 20;
  if (total < min_heap_mb) return fail("Could not determine system memory");
  return total;
}

MemoryAdvice compute_memory_advice(std::uint64_t total, std::optional<std::uint32_t> recommendation, bool modded) {
  // The system keeps a fifth, and at least 2 GiB.
  const auto reserve = std::max<std::uint64_t>(2048, divide_up(total, 5 * step) * step);
  // The inner minimum keeps the unsigned subtraction from wrapping: of 2000 MiB the reserve would
  // take 2048, so 0 is left and the clamp raises it to 256.
  const auto comfortable_limit = heap_within(total - std::min(total, reserve));
  // An empty optional compares as less than a number, so a missing recommendation fails the first
  // test and is not dereferenced below.
  const bool is_recommended = recommendation >= min_heap_mb && recommendation <= max_heap_mb;
  const std::uint32_t requested = is_recommended ? *recommendation : modded ? 4096 : 2048;
  // Rounded up before the cut: 6000 becomes 24 steps, 6144.
  const auto maximum = std::min<std::uint32_t>(divide_up(requested, step) * step, comfortable_limit);
  return {
      .total = total,
      .ceiling = heap_within(total),
      .minimum = std::min(maximum, 512u),
      .maximum = maximum,
      .requested = requested,
      .comfortable_limit = comfortable_limit,
      .pack_recommendation = is_recommended,
  };
}

void apply_automatic_memory(Instance& instance, std::uint64_t total) {
  if (instance.memory_mode != MemoryMode::automatic) return;
  const auto advice = compute_memory_advice(total, instance.recommended_memory_mb, instance.loader.is_modded());
  instance.memory_min_mb = advice.minimum;
  instance.memory_max_mb = advice.maximum;
}

}  // namespace velmor
