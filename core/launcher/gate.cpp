#include "launcher/gate.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace velmor {
namespace {

using namespace std::chrono_literals;

/// How long a writer holds back new work: far more than short work takes, so that it gets in under any overlap.
constexpr auto claim_length = 2s;
constexpr auto first_stand_aside = 2s;
constexpr auto longest_stand_aside = 32s;

/// The gates whose shared side this thread holds. A second launcher is only ever open in tests.
thread_local std::vector<const LauncherGate*> held_gates;

void note_held(const LauncherGate* gate) { held_gates.push_back(gate); }

void note_released(const LauncherGate* gate) {
  if (const auto found = std::ranges::find(held_gates, gate); found != held_gates.end()) held_gates.erase(found);
}

}  // namespace

bool LauncherGate::is_held_by_this_thread() const { return std::ranges::find(held_gates, this) != held_gates.end(); }

void LauncherGate::lock_shared() { enter_shared(false); }

void LauncherGate::lock_shared_beside_holders() { enter_shared(true); }

void LauncherGate::enter_shared(bool beside_holders) {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was entered twice by one operation");
  std::unique_lock lock(mutex_);
  // A writer waits for the holders anyway; one more beside them only delays it by its own length.
  readers_may_enter_.wait(lock,
                          [&] { return !writer_ && (waiting_writers_ == 0 || (beside_holders && readers_ > 0)); });
  ++readers_;
  note_held(this);
}

bool LauncherGate::try_lock_shared() {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was entered twice by one operation");
  const std::scoped_lock lock(mutex_);
  if (writer_ || waiting_writers_ > 0) return false;
  ++readers_;
  note_held(this);
  return true;
}

void LauncherGate::unlock_shared() {
  note_released(this);
  const std::scoped_lock lock(mutex_);
  // Every writer, claiming or standing aside, looks again.
  if (--readers_ == 0) writer_may_enter_.notify_all();
}

void LauncherGate::lock() {
  if (is_held_by_this_thread()) throw std::logic_error("The launcher gate was closed by an operation inside it");
  std::unique_lock lock(mutex_);
  const auto may_enter = [&] { return !writer_ && readers_ == 0; };
  auto stand_aside = first_stand_aside;
  for (;;) {
    ++waiting_writers_;
    const bool entered = writer_may_enter_.wait_for(lock, claim_length, may_enter);
    --waiting_writers_;
    if (entered) break;
    // What still holds the gate after a claim is long work, such as a pack install that waits for the player to
    // bring a file. Work that comes meanwhile goes in beside it for a while rather than wait as long behind this
    // writer; each time the writer stands aside longer, so that most new work never waits at all.
    readers_may_enter_.notify_all();
    if (writer_may_enter_.wait_for(lock, stand_aside, may_enter)) break;
    stand_aside = std::min(stand_aside * 2, longest_stand_aside);
  }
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
  // A claiming writer goes first: readers wait while one claims.
  writer_may_enter_.notify_all();
  readers_may_enter_.notify_all();
}

}  // namespace velmor
