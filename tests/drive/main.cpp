#include "line_host.h"
#include "os/environment.h"
#include "program.h"

int main() {
  velmor::os::own_variables();
  static auto& host = *new velmor::LineHost;
  return velmor::run_desktop_app(host);
}
