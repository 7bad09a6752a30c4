/*
 * Swaps the main window for a tray icon while a game runs, and swaps it back. A launch posts
 * release_launcher_window to the main thread; from then on release_ marks the windowless time, and
 * resetting it drops the icon. A background task saves the window size and posts a check for the
 * game's end every 750 ms, so the thread itself never touches release_. Closing stops that task
 * first.
 */
#include "shell/lifecycle.h"

#include "base/build_settings.h"
#include "base/wake_signal.h"
#include "game/process_host.h"
#include "instances/settings.h"
#include "launcher/launcher.h"
#include "shell/permissions.h"
#include "shell/windows.h"

namespace velmor {

Lifecycle::Lifecycle(host::Host& host, Launcher& launcher)
    : host_(host), launcher_(launcher), size_(launcher.data_directory) {}

Result<> Lifecycle::open_launcher_windows() {
  TRY(create_launcher_window(host_, size_));
  host_.when_last_window_closes([this] {
    // Destroying the window for a game also closes the last one; a set release_ tells that apart
    // from the player leaving.
    if (!release_) host_.exit(0);
  });
  task_ = std::jthread([this](std::stop_token stop) { lifecycle_task(stop); });
  return {};
}

void Lifecycle::close() {
  // Assigning an empty thread stops the old one and joins it, so the task's own save cannot
  // overlap the final one below.
  task_ = {};
  size_.save_window_size(true);
  release_.reset();
}

void Lifecycle::lifecycle_task(std::stop_token stop) {
  while (sleep_unless_stopped(750ms, stop)) {
    size_.save_window_size(false);
    host_.post([this] { reopen_after_game(); });
  }
}

void Lifecycle::minimize_launcher_for_game(Uuid id, Stopwatch since_request) {
  const auto settings = load_launcher_settings(launcher_.data_directory);
  if (!settings || !settings->minimize_on_launch) return;
  // The settings are read on the caller's thread, and only the restore choice travels to the main
  // thread.
  host_.post([=, this, restore = settings->restore_on_exit] { release_launcher_window(id, since_request, restore); });
}

void Lifecycle::release_launcher_window(Uuid id, Stopwatch since_request, bool restore) {
  const auto window = host_.window_state(main_window);
  // The game may have ended, or the window gone, before this posted call ran; then there is
  // nothing to release.
  if (!window || !launcher_.process_host->is_instance_running(id)) return;
  auto tray_icon = build_tray_icon();
  if (!tray_icon) return report("Could not create launcher tray icon: {}", tray_icon.error());

  // Before the window goes, or its going would end the program.
  release_ = Release{std::move(*tray_icon), restore && !window->minimized ? std::optional(id) : std::nullopt};
  const Stopwatch releasing;
  host_.control_window(main_window, host::WindowAction::destroy);
  const auto line = fmt::format("Launcher backgrounded {} ms after launch request ({} ms to release webview).",
                                since_request.elapsed().count(),
                                releasing.elapsed().count());
  launcher_.process_host->log_launcher_line(id, line);
}

void Lifecycle::reopen_after_game() {
  if (!release_ || !release_->awaited_game) return;
  if (!launcher_.process_host->is_instance_running(*release_->awaited_game)) reopen_launcher_window();
}

void Lifecycle::reopen_launcher_window() {
  if (!release_) return;
  if (const auto created = create_launcher_window(host_, size_); !created) {
    // Without this the check would try again every 750 ms. The tray icon stays, so the player can
    // still open the window from its menu.
    release_->awaited_game.reset();
    return report("Could not reopen launcher window: {}", created.error());
  }
  release_.reset();
  host_.control_window(main_window, host::WindowAction::present);
}

void Lifecycle::quit_from_tray() {
  if (!launcher_.process_host->has_game_sessions()) return host_.exit(0);
  // The flag stays set until the question is answered, so a second click on Quit opens no second
  // question.
  if (std::exchange(is_asking_to_quit_, true)) return;
  const host::MessageDialog question{
      .kind = host::MessageDialog::Kind::warning,
      .title = "Quit Project Velmor?",
      .message = "Quitting will also stop Minecraft. Unsaved progress may be lost.",
      .confirm_button = "Quit",
      .cancel_button = "Cancel",
  };
  host_.show_message(question, [this](bool confirmed) {
    is_asking_to_quit_ = false;
    if (confirmed) host_.exit(0);
  });
}

Result<Cleanup> Lifecycle::build_tray_icon() {
  return host_.show_tray_icon({
      .id = "running-game",
      .tooltip = std::string(product_name),
      .menu = {{"Open Project Velmor", [this] { reopen_launcher_window(); }}, {"Quit", [this] { quit_from_tray(); }}},
  });
}

}  // namespace velmor
