/*
 * One mutex guards the counts and flags, and readers and waiting writers sleep on one condition
 * variable, each with its own condition.
 */
#include "launcher/gate.h"

namespace velmor {

void LauncherGate::lock_shared() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !writer_; });
  ++readers_;
}

bool LauncherGate::try_lock_shared() {
  const std::scoped_lock lock(mutex_);
  if (writer_) return false;
  ++readers_;
  return true;
}

void LauncherGate::unlock_shared() {
  const std::scoped_lock lock(mutex_);
  if (--readers_ == 0) pass_on();
}

bool LauncherGate::try_lock() {
  const std::scoped_lock lock(mutex_);
  if (writer_ || readers_ > 0) return false;
  writer_ = true;
  return true;
}

bool LauncherGate::lock_once_free(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!writer_ && readers_ == 0) {
    writer_ = true;
    return true;
  }
  ++waiting_writers_;
  // Waits for the handover flag and not for a free gate, since `pass_on` has already set `writer_`
  // on its behalf. With two writers waiting, the first to wake clears the flag and the other
  // sleeps on.
  const bool handed = changed_.wait(lock, stop, [&] { return handed_to_waiting_writer_; });
  --waiting_writers_;
  // Given just as the wait was stopped, it is taken all the same: the caller releases it.
  if (handed) handed_to_waiting_writer_ = false;
  return handed;
}

void LauncherGate::unlock() {
  const std::scoped_lock lock(mutex_);
  writer_ = false;
  pass_on();
}

void LauncherGate::pass_on() {
  if (waiting_writers_ > 0) {
    writer_ = true;
    handed_to_waiting_writer_ = true;
  }
  changed_.notify_all();
}

}  // namespace velmor
