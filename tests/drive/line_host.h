// A host without windows. Standard input is the main window's page: one call a line in, one message a line out.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <thread>

#include "base/guarded.h"
#include "host/host.h"

namespace velmor {

/// Its input thread cannot be interrupted, so it must live until the process ends.
class LineHost final : public host::Host {
 public:
  int run(std::function<void(host::Message)> on_message) override;
  void exit(int code) override;
  void post(std::move_only_function<void()> work) override;

  void set_up_pages(const Path&, std::vector<host::Scheme>) override {}
  /// Every event is written, whether or not anybody listens.
  void listen(std::string_view, std::string_view, bool) override {}
  void emit(std::string_view event, std::string_view payload_json) override;

  /// A foreign window follows redirects. It stays on a page that loads; one that does not, the player closes.
  Result<> open_window(host::WindowOptions options) override;
  bool has_window(std::string_view label) const override { return windows_.contains(label); }
  std::optional<host::WindowState> window_state(std::string_view) const override { return std::nullopt; }
  void control_window(std::string_view label, host::WindowAction action) override;
  void start_resizing(std::string_view, host::Edge) override {}
  void when_last_window_closes(std::function<void()>) override {}
  std::optional<host::Size> work_area() const override { return std::nullopt; }

  Result<Cleanup> show_tray_icon(host::TrayIcon) override { return fail("There is no tray"); }
  Result<> check_tray() const override { return fail("There is no tray"); }
  void show_message(host::MessageDialog, std::function<void(bool)> on_closed) override { on_closed(false); }
  /// Saves under the suggested name in the downloads folder, and cancels everything else.
  std::vector<Path> choose_files(host::FileDialog dialog) override;

  Result<> open_folder(const Path& folder) override;
  Result<> open_url(std::string_view url) override;

 private:
  struct Loop {
    std::deque<std::move_only_function<void()>> queue;
    std::optional<int> exit_code;
  };

  void read_input(const std::function<void(host::Message)>& on_message);
  void navigate(const std::string& label, const std::string& address);

  Guarded<Loop> loop_;
  std::condition_variable changed_;
  std::map<std::string, host::WindowOptions, std::less<>> windows_;
  /// The latest load of a foreign window.
  std::jthread load_;
};

}  // namespace velmor
