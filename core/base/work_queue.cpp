/*
 * Runs added work on the pool in loops, each taking piece after piece until nothing waits. A free
 * place is the right to start one more loop. The queue and the places change under one lock, so a
 * loop cannot give up its place unnoticed while a piece is being added.
 */
#include "base/work_queue.h"

#include <deque>

#include "base/guarded.h"

namespace velmor {

struct WorkQueue::State {
  struct Line {
    std::size_t free_places;
    std::deque<std::move_only_function<void()>> waiting;
  };

  State(BlockingPool& pool, std::size_t at_a_time) : pool(pool), line(Line{at_a_time}) {}

  /// Gives the worker's place back when nothing waits.
  std::move_only_function<void()> take_next() {
    const auto locked = line.lock();
    if (locked->waiting.empty()) {
      ++locked->free_places;
      return nullptr;
    }
    auto work = std::move(locked->waiting.front());
    locked->waiting.pop_front();
    return work;
  }

  BlockingPool& pool;
  Guarded<Line> line;
};

WorkQueue::WorkQueue(BlockingPool& pool, std::size_t at_a_time) : state_(std::make_shared<State>(pool, at_a_time)) {}

void WorkQueue::add(std::move_only_function<void()> work) const {
  const auto line = state_->line.lock();
  line->waiting.push_back(std::move(work));
  // With no place free, a loop that is still running will come to this piece.
  if (line->free_places == 0) return;
  --line->free_places;
  // The loop shares ownership of the state, which therefore outlives the last `WorkQueue`.
  state_->pool.run([state = state_] {
    while (auto next = state->take_next()) next();
  });
}

}  // namespace velmor
