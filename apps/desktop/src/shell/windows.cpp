/*
 * Opens the main window, the log windows and the window behind a startup error. The main window's
 * callbacks feed its size into the size store, and the labels given here are what the permission
 * check goes by.
 */
#include "shell/windows.h"

#include "base/build_settings.h"
#include "shell/page_assets.h"
#include "shell/permissions.h"

namespace velmor {

Result<> create_launcher_window(host::Host& host, WindowSize& size) {
  // The window keeps these callbacks, so the host and the size store must outlive it.
  const auto record_size = [&host, &size] {
    if (const auto state = host.window_state(main_window)) size.record_window_size(*state);
  };
  // Takes the size once more and forces the write, since after closing no later call may come to
  // wait out the settling time.
  const auto save_size = [record_size, &size] {
    record_size();
    size.save_window_size(true);
  };
  host::WindowOptions window{
      .label = std::string(main_window),
      .title = std::string(product_name),
      .address = fmt::format("{}index.html", page_origin),
      .size = {1216, 668},
      .minimum_size = {760, 600},
      .framed = false,
      .allow_navigation = is_page_navigation_allowed,
      .close_question =
          host::MessageDialog{
              .kind = host::MessageDialog::Kind::warning,
              .title = "Close without saving?",
              .message = "Your changes haven’t been saved. Closing the window discards them.",
              .confirm_button = "Discard and close",
              .cancel_button = "Keep editing",
          },
      .on_resized = record_size,
      .on_close_requested = save_size,
  };
  // Must come before the opening, as it changes the options. With no saved size the 1216 × 668
  // above stay.
  size.apply_window_size(window, host.work_area());
  TRY(host.open_window(std::move(window)));
  // Notes the size that the window really got, which may differ from the one asked for.
  record_size();
  return {};
}

Result<> show_log_window(host::Host& host, Uuid id, std::string_view instance_name) {
  // One label per instance, which is how an open window is found again. The prefix also gives the
  // window its permissions.
  const auto label = fmt::format("{}{}", log_window_prefix, id);
  if (host.has_window(label)) {
    host.control_window(label, host::WindowAction::present);
    return {};
  }
  return host.open_window({
      .label = label,
      .title = fmt::format("{} — Logs · {}", instance_name, product_name),
      .address = fmt::format("{}index.html?logInstance={}", page_origin, id),
      .size = {1000, 640},
      .minimum_size = {600, 360},
      .allow_navigation = is_page_navigation_allowed,
  });
}

void show_startup_error(host::Host& host, const CoreError& error) {
  report("Project Velmor startup failed: {}", error);
  constexpr auto label = "startup-error";
  // A blank window to be the dialog's parent. Destroying it ends the program just as answering the
  // dialog does.
  const auto opened = host.open_window({
      .label = label,
      .title = std::string(product_name),
      .content = host::WindowContent::blank,
      .size = {480, 160},
      .resizable = false,
      .centred = true,
      .on_destroyed = [&host] { host.exit(1); },
  });
  // With no window there is no parent for the dialog, so the program ends at once and the log
  // alone carries the error.
  if (!opened) {
    report("Could not show startup error: {}", opened.error());
    return host.exit(1);
  }
  const host::MessageDialog dialog{
      .parent = label,
      .kind = host::MessageDialog::Kind::error,
      .title = "Project Velmor couldn’t start",
      .message = error.text(),
      .confirm_button = "Quit",
  };
  host.show_message(dialog, [&host](bool) { host.exit(1); });
}

}  // namespace velmor
