// The launcher gate: shared by all work on instances, exclusive for the work that must see none of it running.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velmor {

/// A read/write lock that prefers its writer: once a writer waits, no new reader enters until it has had its turn.
/// Readers come and go without pause while commands overlap, so a lock that lets them in past a waiting writer may
/// never let that writer in at all.
///
/// The price is that a thread must never take the shared side twice: with a writer waiting between the two, the
/// second waits for the writer and the writer for the first. Nor may a thread that holds the shared side take the
/// exclusive one. Both are refused with `std::logic_error`, which ends the command that did it and keeps the others
/// going. Each side is released on the thread that took it.
class LauncherGate {
 public:
  LauncherGate() = default;
  LauncherGate(const LauncherGate&) = delete;
  LauncherGate& operator=(const LauncherGate&) = delete;

  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();
  /// Enters the shared side beside the work that holds it, even while a writer waits: for work that a holder may be
  /// waiting for, such as a download that a pack install asks the player to import. Released with `unlock_shared`.
  void lock_shared_beside_holders();
  /// Between the two a holder of the shared side waits for the player, who may take any time: while every holder
  /// does, new work enters even past a waiting writer, which waits for the player in any case.
  void park();
  void unpark();

  void lock();
  bool try_lock();
  void unlock();

 private:
  bool is_held_by_this_thread() const;
  /// Under `mutex_`.
  bool may_enter_shared(bool beside_holders) const;
  void enter_shared(bool beside_holders);

  mutable std::mutex mutex_;
  std::condition_variable readers_may_enter_;
  std::condition_variable writer_may_enter_;
  std::uint64_t readers_ = 0;
  std::uint64_t waiting_writers_ = 0;
  std::uint64_t parked_ = 0;
  bool writer_ = false;
};

}  // namespace velmor
