// One running game. A single thread reads its output and waits for its end, so the last line always precedes the end,
// and a helper that the game leaves behind with its pipes open holds nothing up.
#pragma once

#include <functional>

#include "base/guarded.h"
#include "os/process.h"

namespace velmor {

class GameProcess {
 public:
  GameProcess(os::Process process, Path directory) : process_(std::move(process)), directory_(std::move(directory)) {}

  std::uint32_t id() const { return process_.id(); }

  /// Receives the lines that arrived together; and no lines, several times a second, while the game is silent.
  using OnLines = std::function<void(std::vector<std::string> lines)>;
  /// Returns when the game has ended, with its exit code.
  Result<int> watch(const OnLines& on_lines);

  /// Asks the game to end. `watch` ends it by force if it has not done so after a few seconds. From any thread.
  Result<> stop();
  bool was_stopped() const { return kill_time_.copy().has_value(); }

 private:
  Result<> suppress_crash_assistant() const;

  os::Process process_;
  Path directory_;
  Guarded<std::optional<Clock::time_point>> kill_time_;
};

}  // namespace velmor
