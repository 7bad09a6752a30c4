// How much heap a game gets. All sizes are in MiB.
#pragma once

#include "instances/instance.h"

namespace velmor {

inline constexpr std::uint32_t min_heap_mb = 256;
inline constexpr std::uint32_t max_heap_mb = 262144;

struct MemoryAdvice {
  std::uint64_t total;
  /// The largest heap that the system could hold at all.
  std::uint32_t ceiling;
  std::uint32_t minimum;
  std::uint32_t maximum;
  std::uint32_t requested;
  /// The largest heap that leaves the system its reserve.
  std::uint32_t comfortable_limit;
  bool pack_recommendation;
};

template <>
inline constexpr auto json::fields<MemoryAdvice> =
    json::record("MemoryAdvice",  //
                 json::field<&MemoryAdvice::total>("total"), json::field<&MemoryAdvice::ceiling>("ceiling"),
                 json::field<&MemoryAdvice::minimum>("minimum"), json::field<&MemoryAdvice::maximum>("maximum"),
                 json::field<&MemoryAdvice::requested>("requested"),
                 json::field<&MemoryAdvice::comfortable_limit>("comfortableLimit"),
                 json::field<&MemoryAdvice::pack_recommendation>("packRecommendation"));

/// The machine's memory, from which the game's heap is sized.
Result<std::uint64_t> read_system_memory_mb();

MemoryAdvice compute_memory_advice(std::uint64_t total, std::optional<std::uint32_t> recommendation, bool modded);

/// Sizes the heap of an instance in the automatic mode, and leaves any other alone.
void apply_automatic_memory(Instance& instance, std::uint64_t total);

}  // namespace velmor
