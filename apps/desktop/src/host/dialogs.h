// The native dialogs and the tray icon, as the shell describes them to a host.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmor::host {

struct MessageDialog {
  enum class Kind { warning, error };

  /// The label of the window that owns it, if any.
  std::string parent;
  Kind kind;
  std::string title;
  std::string message;
  std::string confirm_button;
  /// Empty for a dialog with one button.
  std::string cancel_button;
};

struct FileFilter {
  std::string name;
  /// Without the dot.
  std::vector<std::string> extensions;
};

struct FileDialog {
  enum class Purpose { open_file, open_folder, save_file };

  /// The label of the window that owns it, if any.
  std::string parent;
  Purpose purpose;
  /// Empty for the desktop's own.
  std::string title;
  std::string suggested_name;
  std::vector<FileFilter> filters;
  bool multiple = false;
};

struct TrayIcon {
  struct Item {
    std::string text;
    std::function<void()> on_chosen;
  };

  std::string id;
  std::string tooltip;
  std::vector<Item> menu;
};

}  // namespace velmor::host
