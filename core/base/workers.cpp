#include "base/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/blocking_pool.h"
#include "base/guarded.h"
#include "base/text.h"

namespace velmor {
namespace {

/// The helpers of every fan-out. A launch fans out several times in a row, and starting a thread costs more than
/// checking a file that is in place, so the helpers are kept for a while between fan-outs. Never destroyed, so that a
/// fan-out during the program's exit finds them.
BlockingPool& helpers() {
  static auto& pool = *new BlockingPool;
  return pool;
}

/// One fan-out, shared with its helpers, which may come too late to find anything left to do.
struct Fan {
  Fan(Workers workers, std::size_t jobs, const std::function<Result<>(std::size_t)>& job)
      : workers(workers), jobs(jobs), job(job) {}

  void work() {
    for (auto index = next++; index < jobs; index = next++) {
      auto done = contain_panic([&] { return job(index); });
      if (done) continue;
      if (workers.on_failure == OnFailure::stop) next = jobs;
      if (const auto first = outcome.lock(); *first) *first = std::move(done);
    }
  }

  /// False once the caller has stopped waiting for helpers.
  bool join() {
    const std::lock_guard lock(mutex);
    if (!is_open) return false;
    ++helping;
    return true;
  }

  void leave() {
    const std::lock_guard lock(mutex);
    if (--helping == 0) all_left.notify_all();
  }

  /// Every job has been taken when the caller comes here, so a helper that has not joined yet would find nothing.
  void close() {
    std::unique_lock lock(mutex);
    is_open = false;
    all_left.wait(lock, [&] { return helping == 0; });
  }

  const Workers workers;
  const std::size_t jobs;
  /// Only touched by helpers that joined, and the caller waits for them.
  const std::function<Result<>(std::size_t)>& job;
  std::atomic<std::size_t> next = 0;
  Guarded<Result<>> outcome;

  std::mutex mutex;
  std::condition_variable all_left;
  std::size_t helping = 0;
  bool is_open = true;
};

}  // namespace

Result<> fan_out(Workers workers, std::size_t jobs, const std::function<Result<>(std::size_t)>& job) {
  const auto fan = std::make_shared<Fan>(workers, jobs, job);
  for (std::size_t helper = 1; helper < std::min(workers.count, jobs); ++helper) {
    helpers().run([fan] {
      if (!fan->join()) return;
      fan->work();
      fan->leave();
    });
  }
  fan->work();
  fan->close();
  return fan->outcome.copy();
}

Workers one_per_core(OnFailure on_failure) {
  return {std::max<std::size_t>(std::thread::hardware_concurrency(), 1), on_failure};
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
