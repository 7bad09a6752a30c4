// The way from an instance to a running game: everything is installed or checked first, and one at a time.
#pragma once

#include "game/launch_plan.h"
#include "launcher/launcher.h"

namespace velmor {

/// Installs what the instance lacks and, with `launch`, starts it, in the place named by `recent` if there is one.
/// Without `launch` every file is read again. Progress goes to the run status; the plan comes back masked.
Result<LaunchPlan> prepare_instance(Launcher& launcher, Uuid id, bool launch, std::optional<Uuid> recent);

/// Storage work calls this between its steps, so that a launch need not wait for it.
Result<> check_storage_refresh_allowed(const Launcher& launcher);

}  // namespace velmor
