/*
 * Builds a top-level window, fills it with a web view when a context is given, and passes the
 * widgets' signals on to the callbacks in `options_`. Closing goes in stages: `request_close`
 * reports the wish, then either asks the page through WebKit or destroys the window directly. A
 * page that agrees makes the view emit "close", which leads to the destroy action, and "destroy"
 * disconnects the bridge before reporting the end. Drags asked for by the page start from the
 * press kept in `last_press_`, and only while the primary button is down.
 */
#include "host/gtk/window.h"

#include <cmath>

#include "host/gtk/dialogs.h"
#include "host/gtk/web_view.h"

namespace velmor::gtk {
namespace {

// Rounds to the nearest whole number, halves away from zero: 799.5 gives 800, where the cast alone
// would give 799.
int pixels(double length) { return static_cast<int>(std::lround(length)); }

GtkWindow* create_window(const host::WindowOptions& options) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_role(window, options.label.c_str());
  gtk_window_set_default_size(window, pixels(options.size.width), pixels(options.size.height));
  gtk_window_set_decorated(window, options.framed);
  gtk_window_set_resizable(window, options.resizable);
  if (options.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A group of its own keeps its modal dialogs from blocking the other windows.
  g_autoptr(GtkWindowGroup) group = gtk_window_group_new();
  // The window takes its own reference to the group, which therefore outlives the local one.
  gtk_window_group_add_window(group, window);
  return window;
}

GdkWindowEdge to_gdk(host::Edge edge) {
  switch (edge) {
    case host::Edge::north_west: return GDK_WINDOW_EDGE_NORTH_WEST;
    case host::Edge::north: return GDK_WINDOW_EDGE_NORTH;
    case host::Edge::north_east: return GDK_WINDOW_EDGE_NORTH_EAST;
    case host::Edge::west: return GDK_WINDOW_EDGE_WEST;
    case host::Edge::east: return GDK_WINDOW_EDGE_EAST;
    case host::Edge::south_west: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case host::Edge::south: return GDK_WINDOW_EDGE_SOUTH;
    case host::Edge::south_east: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
  // The switch has no default, so a compiler can warn when an edge is added without a case. A
  // value outside the enum must not get here, since that is undefined behaviour.
  std::unreachable();
}

}  // namespace

// `create_window` reads the member `options_`, because the parameter has already been moved from;
// this relies on `options_` being declared before `window_`. Showing comes last, so that the
// handlers are connected before the first size is allocated.
Window::Window(host::WindowOptions options, WebKitWebContext* context, std::function<void(host::Message)> on_message)
    : options_(std::move(options)), window_(create_window(options_)) {
  if (context) add_view(context, std::move(on_message));
  forward_events();
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void Window::add_view(WebKitWebContext* context, std::function<void(host::Message)> on_message) {
  view_ = create_web_view(context, options_);
  if (options_.content == host::WindowContent::page) {
    bridge_.emplace(view_, options_.label, origin_of(options_.address), std::move(on_message));
  }
  // First of all, so that the web process starts while the window is being realized.
  webkit_web_view_load_uri(view_, options_.address.c_str());

  auto* widget = GTK_WIDGET(view_);
  gtk_widget_set_size_request(widget, pixels(options_.minimum_size.width), pixels(options_.minimum_size.height));
  gtk_container_add(GTK_CONTAINER(window_), widget);
  gtk_widget_grab_focus(widget);

  // Uses destroy, not close: close would ask the page again through `request_close`, though it has
  // just agreed.
  connect(view_, "close", [this] { control(host::WindowAction::destroy); });
  if (options_.close_question) {
    connect(
        view_, "script-dialog", [this](WebKitScriptDialog* dialog) -> gboolean { return ask_before_closing(dialog); });
  }
  // Root coordinates and the event time are what GTK's drag calls expect. Propagating the event
  // lets the page still receive the click.
  connect(view_, "button-press-event", [this](GdkEventButton* event) -> gboolean {
    last_press_ = {pixels(event->x_root), pixels(event->y_root), event->time};
    return GDK_EVENT_PROPAGATE;
  });
}

void Window::forward_events() {
  connect(window_, "size-allocate", [this](GdkRectangle*) { options_.on_resized(); });
  // Stopping the event keeps GTK from destroying the window by default, so that the page can still
  // refuse.
  connect(window_, "delete-event", [this](GdkEvent*) -> gboolean {
    request_close();
    return GDK_EVENT_STOP;
  });
  // The bridge is cut off first, and nothing here touches `this` after `on_destroyed`.
  connect(window_, "destroy", [this] {
    if (bridge_) bridge_->disconnect();
    options_.on_destroyed();
  });
}

void Window::request_close() {
  options_.on_close_requested();
  // `webkit_web_view_try_close` runs the page's beforeunload handling and leads to "close" only if
  // the page may go. A window without a bridge is destroyed without asking.
  bridge_ ? webkit_web_view_try_close(view_) : control(host::WindowAction::destroy);
}

/// The page's leave warning, which comes only while it holds unsaved changes: the window closes on the player's word.
bool Window::ask_before_closing(WebKitScriptDialog* dialog) {
  // Returning false leaves alerts, prompts and other confirmations to WebKit's own dialogs.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return false;
  // The answer comes after this handler has returned, so the dialog needs a reference until then.
  // The callback sets the answer before it closes the dialog, then gives the reference back.
  webkit_script_dialog_ref(dialog);
  show_message_dialog(window_, *options_.close_question, [dialog](bool confirmed) {
    webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return true;
}

host::WindowState Window::state() const {
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  // The GdkWindow exists from realization until destruction, so this must not be called outside
  // that span. The flags are separate bits: a maximized window that is then minimized can report
  // both.
  const auto flags = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window_)));
  return {
      .size = {static_cast<double>(width), static_cast<double>(height)},
      .minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0,
      .maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0,
      .full_screen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0,
  };
}

void Window::control(host::WindowAction action) {
  using enum host::WindowAction;
  switch (action) {
    case present: gtk_window_deiconify(window_); return gtk_window_present(window_);
    case minimize: return gtk_window_iconify(window_);
    case toggle_maximize: return state().maximized ? gtk_window_unmaximize(window_) : gtk_window_maximize(window_);
    case close: return request_close();
    case destroy: return gtk_widget_destroy(GTK_WIDGET(window_));
    case start_dragging:
      if (!is_button_down()) return;
      return gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, last_press_.x, last_press_.y, last_press_.time);
  }
}

void Window::start_resizing(host::Edge edge) {
  // The same check as for a move: a request that arrives after the button was released is dropped.
  if (!is_button_down()) return;
  gtk_window_begin_resize_drag(
      window_, to_gdk(edge), GDK_BUTTON_PRIMARY, last_press_.x, last_press_.y, last_press_.time);
}

/// A drag that began after a quick click had ended would leave the window stuck to the pointer.
bool Window::is_button_down() const {
  // Asks for the pointer's present state, since `last_press_` records presses but no releases.
  // Other modifiers may be set as well, so only the primary button's bit is tested.
  auto* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkModifierType buttons{};
  gdk_window_get_device_position(gtk_widget_get_window(GTK_WIDGET(window_)), pointer, nullptr, nullptr, &buttons);
  return (buttons & GDK_BUTTON1_MASK) != 0;
}

}  // namespace velmor::gtk
