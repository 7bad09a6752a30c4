// What the page asks of the desktop around it. shell/permissions.cpp says which window may.
#include "base/build_settings.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/instances.h"
#include "os/credential_store.h"
#include "shell/windows.h"

namespace velmor {

// The array pairs words with edges by position alone, so its order must follow the enumerators of
// host::Edge. start_resize_dragging reads its edge through these words.
template <>
constexpr auto json::words<host::Edge> =
    std::array{"north-west", "north", "north-east", "west", "east", "south-west", "south", "south-east"};

// Lets open_dialog read its filters from the page, where each is an object with a name and its
// extensions.
template <>
constexpr auto json::fields<host::FileFilter> = json::record(  //
    "DialogFilter", json::field<&host::FileFilter::name>("name"),
    json::field<&host::FileFilter::extensions>("extensions"));

/// What this desktop lacks that the launcher would use, so that the player learns it before missing it.
struct DesktopSupport {
  /// Sign-ins can be remembered across restarts.
  bool keyring;
  /// The window can give way to a tray icon while a game runs.
  bool tray;
};

template <>
constexpr auto json::fields<DesktopSupport> = json::record(  //
    "DesktopSupport", json::field<&DesktopSupport::keyring>("keyring"), json::field<&DesktopSupport::tray>("tray"));

namespace {

// For commands that are answered in place. They get no activity, so they also work during an
// update restart.
constexpr Command on_main_thread(std::string_view name) { return {.name = name, .on_main_thread = true}; }

// Builds the work of both listen and unlisten, which differ just in the flag. The window is the
// calling one, so a page changes no subscriptions but its own.
auto listening(bool listens) {
  return [listens](Call& call, std::string event) { call.app.host.listen(call.window(), event, listens); };
}

// Binds one action per command, always for the calling window. The work returns nothing, so the
// page is answered null.
auto controlling(host::WindowAction action) {
  return [action](Call& call) { call.app.host.control_window(call.window(), action); };
}

// A window whose state cannot be told counts as not maximized.
bool is_maximized(Call& call) {
  const auto state = call.app.host.window_state(call.window());
  return state && state->maximized;
}

void start_resize_dragging(Call& call, host::Edge edge) { call.app.host.start_resizing(call.window(), edge); }

Result<> open_url(App& app, std::string url) {
  // The prefix is compared case by case, so an http or file link is refused, and so is one that
  // spells the scheme in capitals. The host is not asked in these cases.
  if (!url.starts_with("https://")) return fail("Not allowed to open url {}", url);
  return app.host.open_url(url);
}

/// Answers a path, a list of paths when several may be chosen, or null.
Result<json::Raw> open_dialog(Call& call, std::optional<std::string> title, std::optional<bool> multiple,
                              std::optional<bool> directory, std::optional<std::vector<host::FileFilter>> filters) {
  using enum host::FileDialog::Purpose;
  // The dialog waits for the player, which is why this command is not marked for the main thread.
  // Comparing with true makes a flag that was left out count as false.
  const auto paths = call.app.host.choose_files({
      .parent = call.window(),
      .purpose = directory == true ? open_folder : open_file,
      .title = title.value_or(""),
      .filters = filters.value_or(std::vector<host::FileFilter>()),
      .multiple = multiple == true,
  });
  if (paths.empty()) return json::Raw();
  // The shape follows the flag and not the number of files: one chosen file is answered as a list
  // of one when multiple is true, and as a bare path otherwise. A path that JSON cannot hold fails
  // the command.
  auto text = TRY(multiple == true ? json::write(paths) : json::write(paths.front()));
  return json::Raw{std::move(text)};
}

// The lookup runs on a worker and only the window work moves to the main thread. The lambda
// borrows id and instance from this frame, so it must finish before the function returns.
Result<> open_log_window(App& app, Uuid id) {
  const auto instance = find_instance(*app.launcher, id);
  if (!instance) return fail("Instance no longer exists");
  return host::on_main_thread(app.host, [&] { return show_log_window(app.host, id, instance->name); });
}

// Both checks are reduced to yes or no, so the reason for a missing keyring or tray does not reach
// the page. The credential store is made just for this check.
DesktopSupport desktop_support(App& app) {
  const os::CredentialStore credentials(product_identifier, {});
  return {.keyring = credentials.check_available().has_value(), .tray = app.host.check_tray().has_value()};
}

}  // namespace

void add_desktop_commands(Commands& commands) {
  using enum host::WindowAction;
  commands.add(on_main_thread("plugin:event|listen"), keys("event"), listening(true));
  commands.add(on_main_thread("plugin:event|unlisten"), keys("event"), listening(false));
  commands.add(on_main_thread("plugin:window|minimize"), controlling(minimize));
  commands.add(on_main_thread("plugin:window|toggle_maximize"), controlling(toggle_maximize));
  commands.add(on_main_thread("plugin:window|close"), controlling(close));
  commands.add(on_main_thread("plugin:window|is_maximized"), is_maximized);
  commands.add(on_main_thread("plugin:window|start_dragging"), controlling(start_dragging));
  commands.add(on_main_thread("plugin:window|start_resize_dragging"), keys("edge"), start_resize_dragging);
  commands.add(on_main_thread("plugin:app|version"), [](App&) { return build_settings.version; });
  commands.add({.name = "plugin:opener|open_url"}, keys("url"), open_url);
  commands.add({.name = "plugin:dialog|open"}, keys("title", "multiple", "directory", "filters"), open_dialog);
  commands.add({.name = "open_log_window"}, keys("id"), open_log_window);
  commands.add({.name = "desktop_support"}, desktop_support);
}

}  // namespace velmor
