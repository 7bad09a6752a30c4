#include "host/gtk/gtk_host.h"

#include <malloc.h>

#include <atomic>

#include "base/build_settings.h"
#include "host/gtk/dialogs.h"
#include "host/gtk/tray.h"
#include "host/gtk/web_contexts.h"
#include "host/gtk/window.h"
#include "host/protocol.h"

namespace velmor::gtk {
namespace {

void set_default_icon(std::string_view png) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(png.data(), png.size(), nullptr);
  g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
  if (icon) gtk_window_set_default_icon(icon);
}

/// Without a GPU, WebKit paints on a software GL that takes tenths of a second over the first use of each effect, a
/// shadow or a layer, and so holds back the first frames; painting on the CPU draws the same at once. Compositing the
/// layers on that GL costs as much again, compiling its shaders while the first frames wait, so the page is drawn as
/// one picture instead; a 3-D canvas still draws, read back into it.
///
/// That picture reaches the window through shared memory, and there is no render node to name to the web process. Left
/// to find both out, WebKit starts the software GL in this process only to ask it, and its 30 MB stay here while the
/// window is released for a game. So the buffers go by shared memory from the start, and the render node named is one
/// that no GPU answers at.
///
/// Before any thread starts, since the environment is not safe to change beside them. A choice of the player's own
/// stands.
void paint_on_cpu_without_gpu() {
  if (g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) return;
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", false);
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", false);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", false);
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", false);
}

/// GIO tells a desktop with no application for the address only as "Operation not supported", which reads as a fault
/// of the launcher; the player is told what is missing instead. `what` names the kind of address, such as "folders".
Result<> launch_default_handler(const char* uri, std::string_view what) {
  g_autoptr(GError) error = nullptr;
  // The browser or file manager gets none of the launcher's own variables, the catalogue key among them.
  g_autoptr(GAppLaunchContext) context = g_app_launch_context_new();
  g_auto(GStrv) names = g_listenv();
  for (gchar** name = names; *name; ++name) {
    if (g_str_has_prefix(*name, "VELMOR_")) g_app_launch_context_unsetenv(context, *name);
  }
  if (g_app_info_launch_default_for_uri(uri, context, &error)) return {};
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
    return fail("No application on this desktop is set up to open {}", what);
  }
  return fail("{}", error->message);
}

class GtkHost final : public host::Host {
 public:
  explicit GtkHost(HostOptions options) : automated_(options.automated), tray_(options.icon_png) {}

  int run(std::function<void(host::Message)> on_message) override {
    on_message_ = std::move(on_message);
    while (!exit_code_) g_main_context_iteration(nullptr, true);

    // What is left to do may take seconds, and windows that no longer answer must not stand there meanwhile.
    g_autoptr(GList) windows = gtk_window_list_toplevels();
    for (auto* window = windows; window; window = window->next) gtk_widget_hide(GTK_WIDGET(window->data));
    gdk_display_flush(gdk_display_get_default());
    // A page kept busy, as one playing a video is, would not hear for seconds that the program has gone, and would run
    // on meanwhile, at full speed. Its process ends now.
    for (const auto& [label, window] : windows_) {
      if (auto* view = window->view()) webkit_web_view_terminate_web_process(view);
    }
    return *exit_code_;
  }

  void exit(int code) override {
    exiting_ = true;
    gtk::post([this, code] { exit_code_ = exit_code_.value_or(code); });
  }

  void post(std::move_only_function<void()> work) override { gtk::post(std::move(work)); }

  void set_up_pages(const Path& storage, std::vector<host::Scheme> schemes) override {
    contexts_.set_up_pages(storage, std::move(schemes));
    if (automated_) allow_automation();
  }

  void listen(std::string_view label, std::string_view event, bool listening) override {
    if (auto* window = find(label); window && window->bridge()) window->bridge()->listen(event, listening);
  }

  void emit(std::string_view event, std::string_view payload_json) override {
    gtk::post([this, event = std::string(event), message = host::event_message(event, payload_json)] {
      for (const auto& [label, window] : windows_) {
        if (window->bridge()) window->bridge()->emit(event, message);
      }
    });
  }

  Result<> open_window(host::WindowOptions options) override {
    const auto label = options.label;
    if (has_window(label)) return fail("The window {} is already open", label);
    options.on_destroyed = [this, label, on_destroyed = options.on_destroyed] { retire(label, on_destroyed); };
    const auto context = context_for(options.content);
    const auto on_message = [this](host::Message message) { on_message_(std::move(message)); };
    auto window = std::make_unique<Window>(std::move(options), context.get(), on_message);
    windows_.emplace(label, std::move(window));
    return {};
  }

  bool has_window(std::string_view label) const override { return windows_.contains(label); }

  std::optional<host::WindowState> window_state(std::string_view label) const override {
    const auto* window = find(label);
    return window ? std::optional(window->state()) : std::nullopt;
  }

  void control_window(std::string_view label, host::WindowAction action) override {
    if (auto* window = find(label)) window->control(action);
  }

  void start_resizing(std::string_view label, host::Edge edge) override {
    if (auto* window = find(label)) window->start_resizing(edge);
  }

  void when_last_window_closes(std::function<void()> handler) override { on_last_window_closed_ = std::move(handler); }

  std::optional<host::Size> work_area() const override {
    auto* display = gdk_display_get_default();
    auto* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor_at_point(display, 0, 0);
    if (!monitor) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return host::Size{static_cast<double>(area.width), static_cast<double>(area.height)};
  }

  Result<Cleanup> show_tray_icon(host::TrayIcon icon) override { return tray_.show(icon); }
  Result<> check_tray() const override { return Tray::check_host(); }

  void show_message(host::MessageDialog dialog, std::function<void(bool)> on_closed) override {
    show_message_dialog(widget_of(dialog.parent), dialog, std::move(on_closed));
  }

  std::vector<Path> choose_files(host::FileDialog dialog) override {
    const auto choice = std::make_shared<std::promise<std::vector<Path>>>();
    auto chosen = choice->get_future();
    gtk::post([this, dialog, choice] {
      show_file_dialog(widget_of(dialog.parent), dialog, [choice](auto paths) { choice->set_value(std::move(paths)); });
    });
    return chosen.get();
  }

  Result<> open_folder(const Path& folder) override {
    g_autoptr(GFile) file = g_file_new_for_path(folder.c_str());
    g_autofree char* uri = g_file_get_uri(file);
    return launch_default_handler(uri, "folders");
  }

  Result<> open_url(std::string_view url) override {
    return launch_default_handler(std::string(url).c_str(), "web links");
  }

 private:
  Window* find(std::string_view label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
  }

  GtkWindow* widget_of(std::string_view label) const { return has_window(label) ? find(label)->widget() : nullptr; }

  Ref<WebKitWebContext> context_for(host::WindowContent content) {
    if (content == host::WindowContent::blank) return nullptr;
    return content == host::WindowContent::page ? contexts_.for_pages() : contexts_.for_foreign_page();
  }

  /// Called while the window's widgets are being destroyed, so the window itself has to stay a moment longer.
  void retire(const std::string& label, const std::function<void()>& on_destroyed) {
    auto window = std::move(windows_.extract(label).mapped());
    auto* view = window->view();
    gtk::post([window = std::move(window)] { malloc_trim(0); });
    on_destroyed();
    if (windows_.empty()) on_last_window_closed_();
    // The program ends with this window, and so does its page's process, as on every other way out (see `run`). A
    // window that merely goes leaves its page to end by itself.
    if (exiting_ && view) webkit_web_view_terminate_web_process(view);
  }

  void allow_automation() {
    automated_context_ = contexts_.for_pages();
    webkit_web_context_set_automation_allowed(automated_context_.get(), true);
    connect(automated_context_.get(), "automation-started", [this](WebKitAutomationSession* session) {
      g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
      webkit_application_info_set_name(info, g_get_application_name());
      webkit_automation_session_set_application_info(session, info);
      connect(session, "create-web-view", [this] { return has_window("main") ? find("main")->view() : nullptr; });
    });
  }

  const bool automated_;
  WebContexts contexts_;
  /// A driver's session would end with its context, so that is kept while no window uses it.
  Ref<WebKitWebContext> automated_context_;
  Tray tray_;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::function<void(host::Message)> on_message_;
  std::function<void()> on_last_window_closed_ = [] {};
  std::optional<int> exit_code_;
  /// Set at once by `exit`, which may be called from any thread; `exit_code_` follows on the main thread.
  std::atomic<bool> exiting_ = false;
};

}  // namespace

Result<std::unique_ptr<host::Host>> open_host(HostOptions options) {
  // Desktops find a window's entry, and so its name and icon, by the program's name.
  g_set_prgname("velmor");
  g_set_application_name(std::string(product_name).c_str());
  paint_on_cpu_without_gpu();
  auto host = std::make_unique<GtkHost>(options);
  if (!gtk_init_check(nullptr, nullptr)) return fail("No display could be opened");
  set_default_icon(options.icon_png);
  return host;
}

}  // namespace velmor::gtk
