// Passes every change of a run's phase on to the windows, and the start and end of a game on to the backend.
#pragma once

#include "game/run_status.h"
#include "shell/app.h"

namespace velmor {

/// The process host's listener. From any thread.
void emit_run_status(App& app, Uuid id, RunStatus status);

}  // namespace velmor
