/*
 * Cuts waits short with a flag under a mutex; waiters go by the flag, not by the notification.
 */
#include "base/wake_signal.h"

#include <utility>

namespace velmor {

void WakeSignal::wake() {
  const std::lock_guard lock(mutex_);
  woken_ = true;
  changed_.notify_one();
}

bool WakeSignal::wait_for(Milliseconds timeout, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, stop, timeout, [&] { return woken_; });
  // A stop leaves `woken_` untouched, because the exchange runs only without one.
  return !stop.stop_requested() && std::exchange(woken_, false);
}

bool sleep_unless_stopped(Milliseconds length, std::stop_token stop) {
  WakeSignal().wait_for(length, stop);
  return !stop.stop_requested();
}

}  // namespace velmor
