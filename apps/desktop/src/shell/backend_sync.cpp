/*
 * Waits for a wake-up or ten seconds, syncs presence, drops whatever failure results, and ends
 * once stopped.
 */
#include "shell/backend_sync.h"

#include "base/workers.h"
#include "launcher/launcher.h"
#include "social/backend.h"

namespace velmor {

void backend_sync_loop(std::stop_token stop, App& app) {
  while (true) {
    app.backend_sync.wait_for(10s, stop);
    if (stop.stop_requested()) return;
    contain_panic([&] { return app.launcher->backend->sync_presence(); }).ignore();
  }
}

}  // namespace velmor
