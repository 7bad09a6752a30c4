// What the program needs of a desktop. The shell and the commands know nothing else of it, so that the same code runs
// on GTK and, for the tests, on a host without windows.
//
// The thread that calls `run` is the main thread. Members belong to it unless they say otherwise.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cleanup.h"
#include "base/path.h"
#include "base/result.h"
#include "host/dialogs.h"
#include "host/scheme.h"
#include "host/window.h"

namespace velmor::host {

/// One call from a page, as JSON text.
struct Message {
  /// The label of the window that sent it.
  std::string window;
  std::string text;
  /// Sends a JSON text to the page that called, in order. From any thread; does nothing once that page is gone.
  std::function<void(std::string text)> reply;
};

class Host {
 public:
  virtual ~Host() = default;

  /// Runs the main loop until `exit`, with or without windows, and returns the code given to that.
  virtual int run(std::function<void(Message)> on_message) = 0;
  /// From any thread.
  virtual void exit(int code) = 0;
  /// Runs `work` on the main thread soon. From any thread.
  virtual void post(std::move_only_function<void()> work) = 0;

  /// Says where the program's pages keep their data and what they may load. Before the first of them opens.
  virtual void set_up_pages(const Path& storage, std::vector<Scheme> schemes) = 0;
  /// Counts a page's listeners to an event up or down.
  virtual void listen(std::string_view window, std::string_view event, bool listening) = 0;
  /// Sends an event to the pages that listen to it. From any thread.
  virtual void emit(std::string_view event, std::string_view payload_json) = 0;

  /// Shows a new window and gives it the focus.
  virtual Result<> open_window(WindowOptions options) = 0;
  virtual bool has_window(std::string_view label) const = 0;
  /// None when there is no such window, or nothing is known of it.
  virtual std::optional<WindowState> window_state(std::string_view label) const = 0;
  /// These two do nothing when there is no such window.
  virtual void control_window(std::string_view label, WindowAction action) = 0;
  virtual void start_resizing(std::string_view label, Edge edge) = 0;
  virtual void when_last_window_closes(std::function<void()> handler) = 0;
  /// Of the primary monitor, without its panels.
  virtual std::optional<Size> work_area() const = 0;

  /// The icon stays for as long as the returned token lives. Fails where nobody could see it.
  virtual Result<Cleanup> show_tray_icon(TrayIcon icon) = 0;
  /// Fails where a tray icon would fail. From any thread.
  virtual Result<> check_tray() const = 0;
  /// Returns at once. Closing the dialog counts as not confirming it.
  virtual void show_message(MessageDialog dialog, std::function<void(bool confirmed)> on_closed) = 0;
  /// Waits for the player's choice, which is empty when they cancel. From any thread but the main one.
  virtual std::vector<Path> choose_files(FileDialog dialog) = 0;

  /// Shows a folder in the file manager. From any thread.
  virtual Result<> open_folder(const Path& folder) = 0;
  /// Shows an address in the browser. From any thread.
  virtual Result<> open_url(std::string_view url) = 0;
};

/// Runs `work` on the main thread and waits for its result. From any thread but the main one.
template <class Work>
auto on_main_thread(Host& host, Work work) {
  std::packaged_task<decltype(work())()> task(std::move(work));
  auto result = task.get_future();
  host.post(std::move(task));
  return result.get();
}

}  // namespace velmor::host
