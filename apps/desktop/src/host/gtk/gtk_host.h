// The host on GTK 3 and WebKitGTK. It registers no unique application: a second process must reach the lock error.
#pragma once

#include <memory>

#include "host/host.h"

namespace velmor::gtk {

struct HostOptions {
  /// Of every window and of the tray icon. The bytes must outlive the host.
  std::string_view icon_png;
  /// Lets the WebDriver that started the program control its pages.
  bool automated = false;
};

/// Fails when there is no display.
Result<std::unique_ptr<host::Host>> open_host(HostOptions options);

}  // namespace velmor::gtk
