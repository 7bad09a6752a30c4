// Removes shared downloads that stayed unused for longer than the player's retention period: one pass shortly after
// the start, then about hourly, sooner after a pass that could not run, and at once when the retention changes. The
// pass itself never waits for other work; the task only decides when to try again.
#pragma once

#include <cstdint>
#include <optional>
#include <thread>

#include "base/guarded.h"
#include "base/wake_signal.h"

namespace velmor {

struct App;

class CacheCleanup {
 public:
  /// Starts the task, whose first pass follows after ten seconds.
  CacheCleanup(App& app, std::optional<std::uint32_t> retention_days);

  /// After the settings were saved. Wakes the task only when the value differs from the one it holds.
  void set_retention(std::optional<std::uint32_t> retention_days);
  /// After a change that may have left shared files unused. Only a retention of 0 days asks for a pass at once.
  void nudge();

 private:
  void cleanup_loop(std::stop_token stop);

  App& app_;
  Guarded<std::optional<std::uint32_t>> retention_days_;
  WakeSignal changed_;
  std::jthread task_;
};

}  // namespace velmor
