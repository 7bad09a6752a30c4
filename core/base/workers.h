// The one worker fan-out: a fixed list of jobs shared by the caller and a few helper threads, all finished before it
// returns.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/result.h"

namespace velmor {

enum class OnFailure { stop, keep_going };

struct Workers {
  std::size_t count;
  OnFailure on_failure = OnFailure::stop;
};

/// One worker for each core of the machine: for work that waits on the system's own bookkeeping of files, which runs
/// on every core at once.
Workers one_per_core(OnFailure on_failure = OnFailure::stop);

/// Runs `job(0)` to `job(jobs - 1)`, started in that order; the calling thread is one of the workers. Returns the
/// failure that happened first. An exception fails its job only.
Result<> fan_out(Workers workers, std::size_t jobs, const std::function<Result<>(std::size_t)>& job);

template <class Items, class Job>
Result<> for_each_parallel(Workers workers, Items&& items, Job job) {
  return fan_out(workers, std::size(items), [&](std::size_t index) -> Result<> { return job(items[index]); });
}

/// The value that `job` gives for each item, in the items' order.
template <class Items, class Job>
auto map_parallel(Workers workers, Items&& items, Job job)
    -> Result<std::vector<typename decltype(job(items[0]))::value_type>> {
  using Value = typename decltype(job(items[0]))::value_type;
  std::vector<std::optional<Value>> slots(std::size(items));
  TRY(fan_out(workers, slots.size(), [&](std::size_t index) -> Result<> {
    auto value = TRY(job(items[index]));
    slots[index].emplace(std::move(value));
    return {};
  }));
  std::vector<Value> values;
  values.reserve(slots.size());
  for (auto& slot : slots) values.push_back(std::move(*slot));
  return values;
}

/// Turns an exception that escapes `work` into its failure.
Result<> contain_panic(const std::function<Result<>()>& work);

}  // namespace velmor
