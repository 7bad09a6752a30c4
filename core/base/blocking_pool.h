// Threads for work that blocks. A call can wait for minutes, so the pool grows on demand and shrinks when idle.
#pragma once

#include <functional>
#include <memory>

#include "base/time.h"

namespace velmor {

class BlockingPool {
 public:
  BlockingPool();
  /// Calls `on_settled` on a thread that leaves the pool idle after its work, so that what the work freed can go. A
  /// thread leaves once it has had nothing to do for `idle_lifetime`.
  explicit BlockingPool(std::function<void()> on_settled, Milliseconds idle_lifetime = 10s);
  /// Waits for all work.
  ~BlockingPool();

  /// Starts `work` at once. It must not throw: see `contain_panic`.
  void run(std::move_only_function<void()> work);
  void wait_until_idle();
  /// False when work is still running after `timeout`.
  bool wait_until_idle(Milliseconds timeout);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmor
