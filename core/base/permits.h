// A limit on how many threads do something at once. The standard semaphore of g++ 12 can miss a wake-up.
#pragma once

#include <condition_variable>
#include <optional>

#include "base/cleanup.h"
#include "base/guarded.h"
#include "base/time.h"

namespace velmor {

class Permits {
 public:
  explicit Permits(std::size_t count) : free_(count) {}

  /// Waits for a permit, which is held until the result is destroyed.
  Cleanup take() {
    auto free = free_.lock();
    returned_.wait(free, [&] { return *free > 0; });
    return hand_out(*free);
  }

  /// None when the time ran out first.
  std::optional<Cleanup> take_within(Milliseconds timeout) {
    auto free = free_.lock();
    if (!returned_.wait_for(free, timeout, [&] { return *free > 0; })) return std::nullopt;
    return hand_out(*free);
  }

 private:
  Cleanup hand_out(std::size_t& free) {
    --free;
    return Cleanup([this] {
      ++*free_.lock();
      returned_.notify_one();
    });
  }

  Guarded<std::size_t> free_;
  std::condition_variable returned_;
};

}  // namespace velmor
