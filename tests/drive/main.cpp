#include "line_host.h"
#include "os/own_process.h"
#include "program.h"

int main() {
  velmor::os::limit_memory_pools();
  static auto& host = *new velmor::LineHost;
  return velmor::run_desktop_app(host);
}
