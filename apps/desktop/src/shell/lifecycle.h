// While a game runs, the launcher gives its memory back: it destroys the main window, lives on as a tray icon, and
// builds the window again afterwards. All of its state belongs to the main thread, and so needs no lock.
#pragma once

#include <thread>

#include "base/uuid.h"
#include "host/host.h"
#include "shell/window_size.h"

namespace velmor {

struct Launcher;

class Lifecycle {
 public:
  Lifecycle(host::Host& host, Launcher& launcher);

  /// Opens the main window. From then on the program ends with its last window, unless that was released.
  Result<> open_launcher_windows();
  /// After a launch, if the settings say so. From any thread.
  void minimize_launcher_for_game(Uuid id, Stopwatch since_request);
  /// The first step of the way out.
  void close();

 private:
  /// The time without a main window.
  struct Release {
    Cleanup tray_icon;
    /// The game whose end brings the window back; without one, only the tray's menu does.
    std::optional<Uuid> awaited_game;
  };

  void lifecycle_task(std::stop_token stop);
  void release_launcher_window(Uuid id, Stopwatch since_request, bool restore);
  void reopen_after_game();
  void reopen_launcher_window();
  void quit_from_tray();
  Result<Cleanup> build_tray_icon();

  host::Host& host_;
  Launcher& launcher_;
  WindowSize size_;
  std::optional<Release> release_;
  bool is_asking_to_quit_ = false;
  std::jthread task_;
};

}  // namespace velmor
