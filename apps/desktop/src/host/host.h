// What the program needs of a desktop. The shell and the commands know nothing else of it, so that the same code runs
// on GTK and, for the tests, on a host without windows.
//
// The thread that calls `run` is the main thread. Members belong to it unless they say otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "base/result.h"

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

  /// Runs the main loop until `exit`, and returns the code given to that.
  virtual int run(std::function<void(Message)> on_message) = 0;
  /// From any thread.
  virtual void exit(int code) = 0;
  /// Runs `work` on the main thread soon. From any thread.
  virtual void post(std::move_only_function<void()> work) = 0;

  /// Sends an event to the pages that listen to it. From any thread.
  virtual void emit(std::string_view event, std::string_view payload_json) = 0;

  /// Shows a folder in the file manager. From any thread.
  virtual Result<> open_folder(const Path& folder) = 0;
};

}  // namespace velmor::host
