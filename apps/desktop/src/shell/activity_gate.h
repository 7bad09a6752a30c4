// Keeps the launcher from restarting for an update while work changes its state, and such work from starting once the
// restart has begun. Its lock is a leaf: nothing else happens under it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/cleanup.h"
#include "base/guarded.h"
#include "base/result.h"

namespace velmor {

/// Ends its activity when it is destroyed.
using ActivityGuard = Cleanup;

class ActivityRegistry {
 public:
  /// `label` is a literal that completes "The launcher is …".
  Result<ActivityGuard> begin_activity(std::string_view label);

  /// Refused, naming the oldest activity, while any runs.
  Result<> begin_update_restart();
  void cancel_update_restart();

  /// Gives the restart generation. Long work without a label stops when `restart_generation` moves on from it.
  Result<std::uint64_t> ensure_not_restarting() const;
  std::uint64_t restart_generation() const { return state_.lock()->generation; }

 private:
  void end_activity(std::string_view label);

  struct State {
    bool restarting = false;
    std::uint64_t generation = 0;
    /// Oldest first.
    std::vector<std::string_view> labels;
  };

  Guarded<State> state_;
};

}  // namespace velmor
