// Windows as the shell describes them to a host. Sizes are in logical pixels; callbacks run on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/dialogs.h"

namespace velmor::host {

struct Size {
  double width = 0;
  double height = 0;

  bool operator==(const Size&) const = default;
};

enum class WindowContent {
  /// The program's own page, with the bridge to its commands. It cannot navigate away.
  page,
  /// A page from outside: private browsing, no bridge, and none of the program's schemes.
  foreign,
  /// Nothing; such a window only owns a dialog.
  blank,
};

/// Whatever a window shows, it never opens another window.
struct WindowOptions {
  /// Unique among the open windows.
  std::string label;
  std::string title;
  WindowContent content = WindowContent::page;
  std::string address;
  Size size;
  Size minimum_size;
  bool framed = true;
  bool resizable = true;
  bool centred = false;

  /// Asked before each navigation of a foreign page: those of child frames and the targets of redirects too.
  std::function<bool(std::string_view address)> allow_navigation;
  /// Asked, over the window, when its page holds unsaved changes as it closes; confirming closes it. Without one the
  /// web view draws its own leave warning.
  std::optional<MessageDialog> close_question;
  std::function<void()> on_resized = [] {};
  std::function<void()> on_close_requested = [] {};
  /// The window is gone, whoever closed it.
  std::function<void()> on_destroyed = [] {};
};

struct WindowState {
  Size size;
  bool minimized = false;
  bool maximized = false;
  bool full_screen = false;
};

enum class WindowAction {
  /// Un-minimizes the window, shows it and gives it the keyboard focus.
  present,
  minimize,
  toggle_maximize,
  /// Lets the pointer, whose button is down, move the window.
  start_dragging,
  /// As the player would: a page with unsaved changes may ask first.
  close,
  /// At once, without a question.
  destroy,
};

enum class Edge { north_west, north, north_east, west, east, south_west, south, south_east };

}  // namespace velmor::host
