// Work that runs a few at a time, in the order of its arrival. What waits holds no thread, so thousands may wait.
#pragma once

#include "base/blocking_pool.h"

namespace velmor {

/// Copies share one queue. Work that was added still runs after the last copy is gone.
class WorkQueue {
 public:
  WorkQueue(BlockingPool& pool, std::size_t at_a_time);

  /// From any thread. `work` must not throw.
  void add(std::move_only_function<void()> work) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmor
