// Waiting that can be cut short. Background loops wait here, so that the program can end at once.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/time.h"

namespace velmor {

/// A wake-up given while nobody waits is kept (at most one) for the next wait.
class WakeSignal {
 public:
  void wake();
  /// True when woken; false when the time ran out or a stop was requested.
  bool wait_for(Milliseconds timeout, std::stop_token stop = {});

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool woken_ = false;
};

/// False when a stop was requested before the time had passed.
bool sleep_unless_stopped(Milliseconds length, std::stop_token stop);

}  // namespace velmor
