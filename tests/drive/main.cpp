/*
 * Runs the desktop app on a line host that is never destroyed.
 */
#include "line_host.h"
#include "program.h"

int main() {
  static auto& host = *new velmor::LineHost;
  return velmor::run_desktop_app(host);
}
