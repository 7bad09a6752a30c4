// The running program: the launcher, the desktop that it runs on, and the state that the shell keeps between them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "base/blocking_pool.h"
#include "base/wake_signal.h"
#include "host/host.h"
#include "json/json.h"
#include "os/own_process.h"
#include "shell/activity_gate.h"

namespace velmor::updates {
class Updates;
}

namespace velmor {

struct Launcher;
class Lifecycle;
class CacheCleanup;

struct App {
  host::Host& host;
  std::shared_ptr<Launcher> launcher;
  ActivityRegistry activities;
  /// Called after a change that may have left shared files unused.
  std::function<void()> nudge_cleanup = [] {};
  std::shared_ptr<Lifecycle> lifecycle;
  std::shared_ptr<CacheCleanup> cache_cleanup;
  /// Woken when the backend should hear of a change at once.
  WakeSignal backend_sync;
  std::jthread backend_sync_task;
  /// Of the present sign-in attempt. A cancellation stops it and puts a new one in its place.
  Guarded<std::stop_source> sign_in_cancellation;

  std::shared_ptr<updates::Updates> updates;
  /// Set by an update that was installed: the way out ends in the new program.
  std::atomic<bool> restart_after_exit = false;

  /// Stopped when the program begins to exit, so that work which nobody will see the end of stops too.
  std::stop_source quitting;

  /// Declared last, so that all work has ended before anything that it uses goes away. Once a burst of work has
  /// settled, what it freed goes back to the system.
  BlockingPool pool{os::return_freed_memory};

  /// From any thread.
  template <class Payload>
  void emit(std::string_view event, const Payload& payload) {
    if (const auto text = json::write(payload)) host.emit(event, *text);
  }
};

}  // namespace velmor
