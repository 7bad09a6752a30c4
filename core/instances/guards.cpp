/*
 * Counts an instance's uses; a guard's `turn` unlocks before its `registration` ends, as the last
 * one erases the mutex.
 */
#include "instances/guards.h"

namespace velmor {

InstanceGuard GuardRegistry::register_use(Uuid id) {
  const auto uses = uses_.lock();
  auto& use = (*uses)[id];
  ++use.count;
  Cleanup registration([this, id] {
    const auto uses = uses_.lock();
    if (--uses->at(id).count == 0) uses->erase(id);
  });
  return {std::move(registration), std::unique_lock(use.turn, std::defer_lock)};
}

}  // namespace velmor
