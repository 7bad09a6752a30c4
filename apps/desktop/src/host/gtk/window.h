// One top-level window and the web view that fills it.
#pragma once

#include "host/gtk/bridge.h"

namespace velmor::gtk {

/// It must outlive the destruction of its widgets, which `options.on_destroyed` reports.
class Window {
 public:
  /// `context` is null for a blank window.
  Window(host::WindowOptions options, WebKitWebContext* context, std::function<void(host::Message)> on_message);
  Window(const Window&) = delete;

  GtkWindow* widget() const { return window_; }
  WebKitWebView* view() const { return view_; }
  /// Null unless the window shows the program's own page.
  Bridge* bridge() { return bridge_ ? &*bridge_ : nullptr; }

  host::WindowState state() const;
  void control(host::WindowAction action);
  void start_resizing(host::Edge edge);

 private:
  struct Press {
    int x = 0;
    int y = 0;
    guint32 time = GDK_CURRENT_TIME;
  };

  void add_view(WebKitWebContext* context, std::function<void(host::Message)> on_message);
  void forward_events();
  void request_close();
  bool ask_before_closing(WebKitScriptDialog* dialog);
  bool is_button_down() const;

  host::WindowOptions options_;
  GtkWindow* window_;
  WebKitWebView* view_ = nullptr;
  std::optional<Bridge> bridge_;
  /// The page asks for a drag some time after the press that began it.
  Press last_press_;
};

}  // namespace velmor::gtk
