// The lines of a live log, and the pages in which they are read.
#pragma once

#include "json/json.h"

namespace velmor {

struct LogMessage {
  enum Source { Launcher, Game };

  Source source = Game;
  std::string text;
  /// In milliseconds since the Unix epoch.
  std::uint64_t timestamp = 0;
};

struct LiveLogPage {
  std::uint64_t session = 0;
  /// The offset of the following page.
  std::uint64_t next = 0;
  std::uint64_t total = 0;
  std::vector<LogMessage> messages;
};

inline constexpr std::uint64_t live_log_page_lines = 1024;

VELMOR_JSON_CODEC(LogMessage);
VELMOR_JSON_CODEC(LiveLogPage);

}  // namespace velmor
