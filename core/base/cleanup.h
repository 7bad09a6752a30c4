// Work that must happen on every way out of a scope.
#pragma once

#include <functional>
#include <utility>

namespace velmor {

/// Runs its work when it is destroyed, unless it was dismissed. Also serves as the token of a registration.
class [[nodiscard]] Cleanup {
 public:
  Cleanup() = default;
  explicit Cleanup(std::move_only_function<void()> work) : work_(std::move(work)) {}
  Cleanup(Cleanup&& other) noexcept : work_(std::exchange(other.work_, nullptr)) {}
  Cleanup& operator=(Cleanup other) noexcept {
    std::swap(work_, other.work_);
    return *this;
  }
  ~Cleanup() {
    if (work_) work_();
  }

  void dismiss() { work_ = nullptr; }

 private:
  std::move_only_function<void()> work_;
};

}  // namespace velmor
