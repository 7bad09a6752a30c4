// The tray icon, as a StatusNotifier item.
#pragma once

#include "files/atomic_write.h"
#include "host/gtk/glib.h"
#include "host/host.h"

struct _AppIndicator;  // NOLINT(bugprone-reserved-identifier): the library names its type so

namespace velmor::gtk {

/// A tray forgets an item only when its program ends, so one item is kept, and shown and hidden in turn.
class Tray {
 public:
  explicit Tray(std::string_view icon_png) : icon_png_(icon_png) {}

  Result<Cleanup> show(const host::TrayIcon& icon);
  /// Without a host an item is accepted, but nobody sees it.
  static Result<> check_host();

 private:
  Result<> create_item(const std::string& id);

  std::string_view icon_png_;
  /// A tray reads the picture from a file, and the program may not be installed.
  std::optional<TemporaryDirectory> icon_folder_;
  Ref<_AppIndicator> item_;
};

}  // namespace velmor::gtk
