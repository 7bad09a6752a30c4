#include "launcher/gate.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace velmor {
namespace {

/// The gates whose shared side this thread holds. A second launcher is only ever open in tests.
thread_local std::vector<const LauncherGate*> held_gates;

void note_held(const LauncherGate* gate) { held_gates.push_back(gate); }

void note_released(const LauncherGate* gate) {
  if (const auto found = std::ranges::find(held_gates, gate); found != held_gates.end()) held_gates.erase(found);
}

}  // namespace

bool LauncherGate::is_held_by_this_thread() const { return std::ranges::find(held_gates, this) != held_gates.end(); }

bool LauncherGate::may_enter_shared(bool beside_holders) const {
  // While every holder waits for the player, so does a waiting writer, for as long as the player takes; nothing is
  // gained by holding other work back meanwhile.
  return !writer_ && (waiting_writers_ == 0 || (readers_ > 0 && (beside_holders || parked_ == readers_)));
}

void LauncherGate::lock_shared() { enter_shared(false); }

void LauncherGate::lock_shared_beside_holders() { enter_shared(true); }

void LauncherGate::enter_shared(bool beside_holders) {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was entered twice by one operation");
  std::unique_lock lock(mutex_);
  // A writer waits for the holders anyway; one more beside them only delays it by its own length.
  readers_may_enter_.wait(lock, [&] { return may_enter_shared(beside_holders); });
  ++readers_;
  note_held(this);
}

bool LauncherGate::try_lock_shared() {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was entered twice by one operation");
  const std::scoped_lock lock(mutex_);
  if (!may_enter_shared(false)) return false;
  ++readers_;
  note_held(this);
  return true;
}

void LauncherGate::park() {
  const std::scoped_lock lock(mutex_);
  if (++parked_ == readers_) readers_may_enter_.notify_all();
}

void LauncherGate::unpark() {
  const std::scoped_lock lock(mutex_);
  --parked_;
}

void LauncherGate::unlock_shared() {
  note_released(this);
  const std::scoped_lock lock(mutex_);
  if (--readers_ == 0 && waiting_writers_ > 0) writer_may_enter_.notify_one();
  if (readers_ > 0 && parked_ == readers_) readers_may_enter_.notify_all();
}

void LauncherGate::lock() {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was closed by an operation inside it");
  std::unique_lock lock(mutex_);
  ++waiting_writers_;
  writer_may_enter_.wait(lock, [&] { return !writer_ && readers_ == 0; });
  --waiting_writers_;
  writer_ = true;
}

bool LauncherGate::try_lock() {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was closed by an operation inside it");
  const std::scoped_lock lock(mutex_);
  // A writer that waits has the better claim.
  if (writer_ || readers_ > 0 || waiting_writers_ > 0) return false;
  writer_ = true;
  return true;
}

void LauncherGate::unlock() {
  const std::scoped_lock lock(mutex_);
  writer_ = false;
  // The next writer first, or else every reader that waited.
  if (waiting_writers_ > 0) {
    writer_may_enter_.notify_one();
  } else {
    readers_may_enter_.notify_all();
  }
}

}  // namespace velmor
