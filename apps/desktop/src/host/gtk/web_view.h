// Web views that stay where they were sent: they open no window, download nothing and ask before each navigation.
#pragma once

#include "host/gtk/web_contexts.h"

namespace velmor::gtk {

/// The address up to and with the "/" after its host.
std::string origin_of(std::string_view address);

/// Returns a floating reference to a view that has loaded nothing yet.
WebKitWebView* create_web_view(WebKitWebContext* context, const host::WindowOptions& options);

}  // namespace velmor::gtk
