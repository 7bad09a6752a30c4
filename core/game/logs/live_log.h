// Every line of one run. A mod can log millions, so all but the newest go to a file that has no name and therefore
// cannot outlive the launcher.
#pragma once

#include <deque>

#include "game/logs/log_message.h"
#include "os/file.h"

namespace velmor {

/// Takes no lock of its own.
class LiveLog {
 public:
  /// The file is made in `folder`, and only once there are enough lines to need it.
  explicit LiveLog(Path folder) : folder_(std::move(folder)) {}

  void append(LogMessage message);

  std::uint64_t line_count() const { return line_count_; }
  /// Kept even when the file has failed.
  std::vector<LogMessage> newest_lines() const { return {newest_.begin(), newest_.end()}; }
  /// The lines from `start` up to `end`, which must exist. Once the file has failed, so does this.
  Result<std::vector<LogMessage>> read(std::uint64_t start, std::uint64_t end) const;

 private:
  Result<> write_open_block();
  Result<std::string> read_block(std::size_t index) const;

  Path folder_;
  std::optional<os::File> file_;
  /// Where each block in the file begins, and where the last one ends. All hold the same number of lines.
  std::vector<std::uint64_t> block_offsets_{0};
  std::string open_block_;
  std::uint64_t line_count_ = 0;
  std::deque<LogMessage> newest_;
  std::optional<CoreError> failure_;
};

}  // namespace velmor
