/*
 * Opens the host, with the embedded icon and an automation switch taken from the first argument,
 * then runs the program on it.
 */
#include "embedded_files.h"
#include "host/gtk/gtk_host.h"
#include "program.h"

int main(int count, char** arguments) {
  using namespace velmor;
  const bool automated = count > 1 && std::string_view(arguments[1]) == "--automation";
  const auto host = gtk::open_host({.icon_png = embedded_icon, .automated = automated});
  if (!host) {
    report("Unable to start Project Velmor: {}", host.error());
    return 1;
  }
  return run_desktop_app(**host, embedded_page);
}
