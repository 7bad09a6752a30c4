/*
 * Decides from a window's label and a command's name whether the call may pass. Log windows get
 * the event commands, the main window also gets its own list, and both may call whatever lacks the
 * "plugin:" prefix.
 */
#include "shell/permissions.h"

#include <algorithm>

namespace velmor {
namespace {

constexpr std::string_view event_commands[] = {"plugin:event|listen", "plugin:event|unlisten"};

constexpr std::string_view main_window_commands[] = {
    "plugin:app|version",
    "plugin:dialog|open",
    "plugin:opener|open_url",
    "plugin:window|close",
    "plugin:window|is_maximized",
    "plugin:window|minimize",
    "plugin:window|start_dragging",
    "plugin:window|start_resize_dragging",
    "plugin:window|toggle_maximize",
};

bool is_allowed(std::string_view window, std::string_view command) {
  if (window != main_window && !window.starts_with(log_window_prefix)) return false;
  if (!command.starts_with("plugin:") || std::ranges::count(event_commands, command) > 0) return true;
  // What is left is a plugin command outside the event list, so "plugin:dialog|open" passes from
  // "main" and fails from a "logs-" label.
  return window == main_window && std::ranges::count(main_window_commands, command) > 0;
}

}  // namespace

Result<> check_window_permission(std::string_view window, std::string_view command) {
  if (!is_allowed(window, command)) return fail("Command {} not allowed by ACL", command);
  return {};
}

}  // namespace velmor
