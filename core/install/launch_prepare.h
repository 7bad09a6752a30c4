// From an instance to a plan that starts it. The flow keeps no state and no journal: every step checks what is on disk
// and fetches what is not, so one that was cut short is completed by the next.
#pragma once

#include "game/launch_plan.h"
#include "game/quick_play.h"
#include "net/net_client.h"

namespace velmor {

class JavaCheckCache;

struct InstallServices {
  /// Its callbacks receive the progress.
  NetClient client;
  Path data_directory;
  JavaCheckCache& java_checks;
  /// Receives what a loader's installer prints, line by line.
  std::function<void(std::string_view)> log;
};

/// Takes no lock: the caller sees to it that only one runs at a time.
Result<LaunchPlan> instance_launch_prepare(InstallServices services, const Instance& instance,
                                           const std::optional<RecentPlay>& destination);

}  // namespace velmor
