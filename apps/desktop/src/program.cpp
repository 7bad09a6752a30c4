#include "program.h"

#include <cstdlib>
#include <thread>

#include "base/build_settings.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "game/process_host.h"
#include "instances/settings.h"
#include "launcher/content_index.h"
#include "launcher/launcher.h"
#include "launcher/social.h"
#include "os/environment.h"
#include "os/own_process.h"
#include "shell/backend_sync.h"
#include "shell/cache_cleanup.h"
#include "shell/lifecycle.h"
#include "shell/run_status.h"
#include "shell/screenshot_scheme.h"
#include "shell/windows.h"
#include "updates/saved_update.h"
#include "updates/self_update.h"

namespace velmor {
namespace {

Result<Path> choose_data_directory() {
  const auto standard = TRY(os::application_data_folder()) / product_identifier;
  return Path(os::own_variable("VELMOR_DATA_DIR").value_or(standard));
}

/// Before the first window, so that every command finds it.
void start_cache_cleanup(App& app, std::optional<std::uint32_t> retention_days) {
  app.cache_cleanup = std::make_shared<CacheCleanup>(app, retention_days);
  app.nudge_cleanup = [&cleanup = *app.cache_cleanup] { cleanup.nudge(); };
}

Result<> setup_app(App& app, const PageAssets& page) {
  const auto data_directory = TRY(choose_data_directory());
  app.launcher = TRY(open_launcher(data_directory));
  updates::remove_abandoned_update_temporaries(app.launcher->data_directory);
  const auto settings = TRY(load_launcher_settings(app.launcher->data_directory));
  app.launcher->process_host->set_status_listener(std::bind_front(emit_run_status, std::ref(app)));
  app.backend_sync_task = std::jthread(backend_sync_loop, std::ref(app));
  app.updates = updates::make_updates(app);
  app.updates->set_update_channel(settings.update_channel);

  app.host.set_up_pages(app.launcher->data_directory / "webview",
                        {page_scheme(page, app.pool), screenshot_scheme(*app.launcher, app.pool)});
  app.lifecycle = std::make_shared<Lifecycle>(app.host, *app.launcher);
  if (updates::is_startup_update_due(app, settings.update_channel)) {
    // The saved update is installed before any window opens, or the windows open once the check has settled.
    updates::start_startup_update(app, [&app, retention = settings.cache_retention_days] {
      start_cache_cleanup(app, retention);
      if (const auto opened = app.lifecycle->open_launcher_windows(); !opened)
        show_startup_error(app.host, opened.error());
    });
    return {};
  }
  start_cache_cleanup(app, settings.cache_retention_days);
  return app.lifecycle->open_launcher_windows();
}

/// Ends in the program that an update put in place of this one.
int restart_into_update() {
  const auto& program = os::running_program();
  const auto replaced = program ? os::replace_process(*program) : fail(program.error());
  report("Could not restart Project Velmor: {}", replaced.error());
  return 1;
}

void shut_down(App& app) {
  app.quitting.request_stop();
  app.lifecycle->close();
  close_backend_sessions(*app.launcher);
  app.launcher->process_host->clear_status_listener();
  app.launcher->process_host->stop_all_games();
}

Commands all_commands() {
  Commands commands;
  add_content_change_commands(commands);
  add_content_listing_commands(commands);
  add_content_install_commands(commands);
  add_mod_update_commands(commands);
  add_desktop_commands(commands);
  add_account_commands(commands);
  add_instance_commands(commands);
  add_version_commands(commands);
  add_prepare_command(commands);
  add_launch_commands(commands);
  add_log_commands(commands);
  add_media_commands(commands);
  add_preference_commands(commands);
  add_server_status_commands(commands);
  add_curseforge_commands(commands);
  add_modrinth_commands(commands);
  add_social_commands(commands);
  add_storage_commands(commands);
  add_wardrobe_commands(commands);
  add_update_commands(commands);
  add_pack_commands(commands);
  return commands;
}

/// Sets `restart` when an installed update should take over once everything here has ended.
int run_program(host::Host& host, const PageAssets& page, bool& restart) {
  os::handle_termination_signals([&host] { host.exit(0); });
  // Before an update can replace the file, after which the system names it no more.
  [[maybe_unused]] const auto& program = os::running_program();

  const auto commands = all_commands();
  App app{host};
  if (const auto ready = setup_app(app, page); !ready) {
    show_startup_error(host, ready.error());
    host.run([](host::Message) {});
    return 1;
  }
  const std::jthread content_indexer(run_content_indexer, std::ref(*app.launcher));
  const int exit_code = host.run([&](host::Message message) { commands.dispatch(app, std::move(message)); });
  shut_down(app);
  // A call may wait for a silent server or for the player. The data directory survives a kill at any step of any work,
  // so such a call is left behind, and with it everything that it may still be using.
  const bool idle = app.pool.wait_until_idle(1s);
  restart = app.restart_after_exit;
  if (!idle) std::quick_exit(restart ? restart_into_update() : exit_code);
  return exit_code;
}

}  // namespace

int run_desktop_app(host::Host& host, const PageAssets& page) {
  bool restart = false;
  const int exit_code = run_program(host, page, restart);
  return restart ? restart_into_update() : exit_code;
}

}  // namespace velmor
