/*
 * Sends a run's new status to the windows as a "launcher-status" event, after waking the backend
 * sync if the run is now running or final.
 */
#include "shell/run_status.h"

namespace velmor {
namespace {

struct StatusEvent {
  Uuid id;
  RunStatus status;
};

}  // namespace

template <>
constexpr auto json::fields<StatusEvent> = json::record("StatusEvent",  //
                                                        json::field<&StatusEvent::id>("id"),
                                                        json::field<&StatusEvent::status>("status"));

void emit_run_status(App& app, Uuid id, RunStatus status) {
  // This reads the phase first, because the next line moves the status away.
  if (status.phase == RunPhase::running || is_final(status.phase)) app.backend_sync.wake();
  app.emit("launcher-status", StatusEvent{id, std::move(status)});
}

}  // namespace velmor
