/*
 * Runs each piece of work on a thread of its own accord, under one mutex that guards the queue,
 * the count and both thread lists. `run` queues work and starts a thread only when there is more
 * unfinished work than threads. Each thread loops in `serve` until it has waited idly for too long
 * or the pool closes, then moves its own list node to `retired`, to be joined from another thread.
 */
#include "base/blocking_pool.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace velmor {

struct BlockingPool::State {
  using Threads = std::list<std::jthread>;

  void serve(Threads::iterator self) {
    std::unique_lock lock(mutex);
    while (work_queued.wait_for(lock, idle_lifetime, [&] { return !queue.empty() || closing; }) && !queue.empty()) {
      auto work = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      // The callable dies at the end of this statement, before the lock is taken and the count
      // drops, so whoever waits for idleness finds its captures already gone.
      std::exchange(work, nullptr)();
      lock.lock();
      if (--unfinished == 0) settled.notify_all();
    }
    const bool idle = unfinished == 0;
    // A thread cannot join itself; the next `run`, or the destructor, does.
    retired.splice(retired.end(), threads, self);
    settled.notify_all();
    if (idle && on_settled) {
      lock.unlock();
      on_settled();
    }
  }

  std::mutex mutex;
  std::condition_variable work_queued;
  std::condition_variable settled;
  std::deque<std::move_only_function<void()>> queue;
  /// Queued or running.
  std::size_t unfinished = 0;
  bool closing = false;
  Milliseconds idle_lifetime = 10s;
  /// Before the threads, which end before it goes.
  std::function<void()> on_settled;
  Threads threads;
  Threads retired;
};

BlockingPool::BlockingPool() : state_(std::make_unique<State>()) {}

BlockingPool::BlockingPool(std::function<void()> on_settled, Milliseconds idle_lifetime) : BlockingPool() {
  state_->on_settled = std::move(on_settled);
  state_->idle_lifetime = idle_lifetime;
}

BlockingPool::~BlockingPool() {
  std::unique_lock lock(state_->mutex);
  state_->closing = true;
  state_->work_queued.notify_all();
  // Threads leave only once the queue is empty, so closing still finishes queued work. Destroying
  // the state then joins the retired ones.
  state_->settled.wait(lock, [&] { return state_->threads.empty(); });
}

void BlockingPool::run(std::move_only_function<void()> work) {
  const std::lock_guard lock(state_->mutex);
  state_->retired.clear();
  state_->queue.push_back(std::move(work));
  // With two threads, one of them busy, the count becomes 2 and the free thread serves. One more
  // piece makes it 3, and a third thread starts.
  if (++state_->unfinished > state_->threads.size()) {
    // The node comes first because the thread needs its iterator. `serve` blocks on the mutex held
    // here until the assignment is done.
    const auto slot = state_->threads.emplace(state_->threads.end());
    *slot = std::jthread(&State::serve, state_.get(), slot);
  }
  state_->work_queued.notify_one();
}

void BlockingPool::wait_until_idle() {
  std::unique_lock lock(state_->mutex);
  state_->settled.wait(lock, [&] { return state_->unfinished == 0; });
}

bool BlockingPool::wait_until_idle(Milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  return state_->settled.wait_for(lock, timeout, [&] { return state_->unfinished == 0; });
}

}  // namespace velmor
