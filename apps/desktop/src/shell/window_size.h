// The size that the player last gave the main window. Dragging an edge is a stream of sizes, so it is written only
// once it has been still for a moment. Every member may be called from any thread.
#pragma once

#include <optional>

#include "base/guarded.h"
#include "base/path.h"
#include "base/time.h"
#include "host/window.h"

namespace velmor {

class WindowSize {
 public:
  /// A missing or unusable file means that no size is known.
  explicit WindowSize(const Path& data_directory);

  /// Centres the window at the known size, if there is one, as far as that fits the screen.
  void apply_window_size(host::WindowOptions& window, std::optional<host::Size> work_area) const;
  /// Takes the size of a window that is neither minimized nor maximized.
  void record_window_size(const host::WindowState& window);
  /// A failure is reported, and the next call tries again.
  void save_window_size(bool force);

 private:
  struct State {
    std::optional<host::Size> size;
    /// None while the file is up to date.
    std::optional<Clock::time_point> changed_at;
  };

  const Path path_;
  Guarded<State> state_;
};

}  // namespace velmor
