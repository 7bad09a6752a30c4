// The least that a desktop needs to have a tray: a StatusNotifier watcher that claims a host. It draws nothing, and
// writes the bus name and the object path of each item that registers on a line.
#include <gio/gio.h>

#include <cstdio>

namespace {

constexpr auto description = R"xml(
  <node>
    <interface name="org.kde.StatusNotifierWatcher">
      <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
      <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    </interface>
  </node>
)xml";

void register_item(GDBusConnection*, const char* sender, const char*, const char*, const char*, GVariant* arguments,
                   GDBusMethodInvocation* call, void*) {
  const char* path = nullptr;
  g_variant_get(arguments, "(&s)", &path);
  std::printf("%s %s\n", sender, path);
  std::fflush(stdout);
  g_dbus_method_invocation_return_value(call, nullptr);
}

GVariant* is_host_registered(GDBusConnection*, const char*, const char*, const char*, const char*, GError**, void*) {
  return g_variant_new_boolean(true);
}

}  // namespace

int main() {
  auto* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  auto* watcher = g_dbus_node_info_new_for_xml(description, nullptr)->interfaces[0];
  const GDBusInterfaceVTable handlers{.method_call = register_item, .get_property = is_host_registered};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", watcher, &handlers, nullptr, nullptr, nullptr);
  g_bus_own_name_on_connection(bus, watcher->name, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
  while (true) g_main_context_iteration(nullptr, true);
}
