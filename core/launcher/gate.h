// The launcher gate: shared by all work on instances, exclusive for the short work that must see none of it running.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace velmor {

/// A read/write lock whose writers never hold a reader back while they wait. Work on instances may hold the shared
/// side for as long as a silent server or the player takes, and nothing that wants the exclusive side is worth
/// stopping all other work for: storage work only tries it, and finishing removed mods waits for it in the
/// background. A writer that waits is given the gate at the moment the last reader leaves it, so that a stream of
/// overlapping readers cannot pass it by once it was free.
///
/// A thread may take the shared side again while it holds it, as no writer can come between the two.
class LauncherGate {
 public:
  LauncherGate() = default;
  LauncherGate(const LauncherGate&) = delete;
  LauncherGate& operator=(const LauncherGate&) = delete;

  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

  bool try_lock();
  /// Waits until nobody holds the gate and takes it, or ends the wait with false once `stop` is requested. A thread
  /// that holds the shared side would wait for itself.
  bool lock_once_free(std::stop_token stop);
  void unlock();

 private:
  /// Under `mutex_`, when the last holder has left: to a writer that waits, or else to every reader that does.
  void pass_on();

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::uint64_t readers_ = 0;
  std::uint64_t waiting_writers_ = 0;
  bool writer_ = false;
  /// Set with `writer_` when the gate went to a waiting writer, until that writer takes it up.
  bool handed_to_waiting_writer_ = false;
};

}  // namespace velmor
