#include "program.h"

#include "base/build_settings.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "instances/settings.h"
#include "launcher/launcher.h"
#include "os/system.h"

namespace velmor {
namespace {

Result<Path> choose_data_directory() {
  const auto standard = TRY(os::application_data_folder()) / product_identifier;
  return Path(os::environment_variable("VELMOR_DATA_DIR").value_or(standard));
}

Result<> setup_app(App& app) {
  const auto data_directory = TRY(choose_data_directory());
  app.launcher = TRY(open_launcher(data_directory));
  TRY(load_launcher_settings(app.launcher->data_directory));
  return {};
}

Commands all_commands() {
  Commands commands;
  add_instance_commands(commands);
  return commands;
}

}  // namespace

int run_desktop_app(host::Host& host) {
  os::handle_termination_signals([&host] { host.exit(0); });

  const auto commands = all_commands();
  App app{host};
  if (const auto ready = setup_app(app); !ready) {
    report("Project Velmor startup failed: {}", ready.error());
    return 1;
  }
  return host.run([&](host::Message message) { commands.dispatch(app, std::move(message)); });
}

}  // namespace velmor
