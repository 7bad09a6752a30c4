#include "embedded_files.h"
#include "host/gtk/gtk_host.h"
#include "os/environment.h"
#include "program.h"

int main(int count, char** arguments) {
  using namespace velmor;
  // Out of the environment before the toolkit or the web engine starts a thread or a process.
  os::own_variables();
  const bool automated = count > 1 && std::string_view(arguments[1]) == "--automation";
  const auto host = gtk::open_host({.icon_png = embedded_icon, .automated = automated});
  if (!host) {
    report("Unable to start Project Velmor: {}", host.error());
    return 1;
  }
  return run_desktop_app(**host, embedded_page);
}
