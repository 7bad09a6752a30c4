// Long lists in pieces, for services that take only so many items in one request.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace velmor {

/// In order; only the last batch may be smaller than `size`, and none is empty.
template <class T>
std::vector<std::vector<T>> in_batches(std::span<const T> items, std::size_t size) {
  std::vector<std::vector<T>> batches;
  while (!items.empty()) {
    const auto batch = items.first(std::min(size, items.size()));
    batches.emplace_back(batch.begin(), batch.end());
    items = items.subspan(batch.size());
  }
  return batches;
}

}  // namespace velmor
