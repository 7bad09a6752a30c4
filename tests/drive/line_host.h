// A host without windows. Standard input is the main window's page: one call a line in, one message a line out.
#pragma once

#include <condition_variable>
#include <deque>
#include <optional>

#include "base/guarded.h"
#include "host/host.h"

namespace velmor {

/// Its input thread cannot be interrupted, so it must live until the process ends.
class LineHost final : public host::Host {
 public:
  int run(std::function<void(host::Message)> on_message) override;
  void exit(int code) override;
  void post(std::move_only_function<void()> work) override;
  void emit(std::string_view event, std::string_view payload_json) override;
  Result<> open_folder(const Path& folder) override;

 private:
  struct Loop {
    std::deque<std::move_only_function<void()>> queue;
    std::optional<int> exit_code;
  };

  void read_input(const std::function<void(host::Message)>& on_message);

  Guarded<Loop> loop_;
  std::condition_variable changed_;
};

}  // namespace velmor
