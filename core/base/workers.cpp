#include "base/workers.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/guarded.h"
#include "base/text.h"

namespace velmor {

Result<> fan_out(Workers workers, std::size_t jobs, const std::function<Result<>(std::size_t)>& job) {
  std::atomic<std::size_t> next = 0;
  Guarded<Result<>> outcome;
  const auto work = [&] {
    for (auto index = next++; index < jobs; index = next++) {
      auto done = contain_panic([&] { return job(index); });
      if (done) continue;
      if (workers.on_failure == OnFailure::stop) next = jobs;
      if (const auto first = outcome.lock(); *first) *first = std::move(done);
    }
  };

  {
    std::vector<std::jthread> others;
    while (others.size() + 1 < std::min(workers.count, jobs)) others.emplace_back(work);
    work();
  }
  return outcome.copy();
}

Result<> contain_panic(const std::function<Result<>()>& work) {
  static std::atomic<std::uint64_t> next_task = 1;
  try {
    return work();
  } catch (const std::exception& panic) {
    return fail("task {} panicked with message {}", next_task++, in_quotes(panic.what()));
  } catch (...) {
    return fail("task {} panicked", next_task++);
  }
}

}  // namespace velmor
