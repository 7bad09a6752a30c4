// Native dialogs. None runs a loop of its own, so pages and the tray go on working while one is open.
#pragma once

#include <gtk/gtk.h>

#include "host/host.h"

namespace velmor::gtk {

/// `parent` may be null. Each calls back exactly once.
void show_message_dialog(GtkWindow* parent, const host::MessageDialog& message, std::function<void(bool)> on_closed);
void show_file_dialog(GtkWindow* parent, const host::FileDialog& request,
                      std::function<void(std::vector<Path>)> on_closed);

}  // namespace velmor::gtk
