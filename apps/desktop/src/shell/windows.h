// The program's own windows. All of this belongs to the main thread.
#pragma once

#include "base/uuid.h"
#include "host/host.h"
#include "shell/window_size.h"

namespace velmor {

/// Opens the main window at the size it last had, and follows its size from then on.
Result<> create_launcher_window(host::Host& host, WindowSize& size);

/// Opens an instance's log window, or brings the open one to the front.
Result<> show_log_window(host::Host& host, Uuid id, std::string_view instance_name);

/// Returns at once; the program ends with code 1 when the dialog is closed.
void show_startup_error(host::Host& host, const CoreError& error);

}  // namespace velmor
