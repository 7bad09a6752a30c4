/*
 * Shows a single status item in the desktop's tray and hides it again. `show` first asks the
 * session bus whether anything displays such items, creates the item on first use, then replaces
 * its title and menu and makes it active. The returned Cleanup sets the item passive and keeps it,
 * so a later `show` reuses it. That token holds a pointer to the Tray, which must therefore
 * outlive it.
 */
#include "host/gtk/tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include "os/environment.h"

namespace velmor::gtk {
namespace {

constexpr auto watcher = "org.kde.StatusNotifierWatcher";
constexpr int watcher_timeout_ms = 3000;

}  // namespace

Result<> Tray::check_host() {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return fail("{}", error->message);

  g_autoptr(GVariant) reply =
      g_dbus_connection_call_sync(bus,
                                  watcher,
                                  "/StatusNotifierWatcher",
                                  "org.freedesktop.DBus.Properties",
                                  "Get",
                                  g_variant_new("(ss)", watcher, "IsStatusNotifierHostRegistered"),
                                  G_VARIANT_TYPE("(v)"),
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                  watcher_timeout_ms,
                                  nullptr,
                                  nullptr);
  // The reply is a tuple around a variant, so one comparison with `(<true>,)` refuses false and
  // values of another type alike. A failed call, such as one with no watcher on the bus, leaves
  // `reply` null.
  g_autoptr(GVariant) yes = g_variant_ref_sink(g_variant_new_parsed("(<true>,)"));
  if (!reply || !g_variant_equal(reply, yes)) return fail("This desktop has no tray");
  return {};
}

namespace {

GtkMenu* create_menu(const std::vector<host::TrayIcon::Item>& items) {
  auto* menu = gtk_menu_new();
  for (const auto& item : items) {
    auto* entry = gtk_menu_item_new_with_label(item.text.c_str());
    connect(entry, "activate", [on_chosen = item.on_chosen] { post(on_chosen); });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  return GTK_MENU(menu);
}

}  // namespace

Result<Cleanup> Tray::show(const host::TrayIcon& icon) {
  TRY(check_host());
  // The id counts only here, at the first success; a later icon with another id still uses the
  // first item.
  if (!item_) TRY(create_item(icon.id));
  app_indicator_set_title(item_.get(), icon.tooltip.c_str());
  app_indicator_set_menu(item_.get(), create_menu(icon.menu));
  app_indicator_set_status(item_.get(), APP_INDICATOR_STATUS_ACTIVE);
  return Cleanup([this] { app_indicator_set_status(item_.get(), APP_INDICATOR_STATUS_PASSIVE); });
}

Result<> Tray::create_item(const std::string& id) {
  auto folder = TRY(TemporaryDirectory::inside(os::temporary_folder(), "velmor-tray-"));
  const auto picture = folder.path() / "velmor.png";
  TRY(write_file_atomically(picture, icon_png_, Durability::unflushed));
  // Reached only once the picture is written. A failure before this leaves `item_` null, so the
  // next `show` tries again from the start.
  icon_folder_.emplace(std::move(folder));
  item_.reset(app_indicator_new(id.c_str(), picture.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  return {};
}

}  // namespace velmor::gtk
