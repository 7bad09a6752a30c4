// The logs that the game keeps in its own folder. A name comes from the page and a file may come from a modpack, so
// nothing outside that folder can be read, and no more than a fixed amount is unpacked.
#pragma once

#include "game/logs/redaction.h"
#include "json/json.h"

namespace velmor {

struct SavedLogFile {
  std::string name;
  /// In milliseconds since the Unix epoch.
  std::uint64_t modified = 0;
};

struct LogTail {
  std::vector<std::string> lines;
  /// Whether earlier lines were left out.
  bool truncated = false;
};

VELMOR_JSON_CODEC(SavedLogFile);
VELMOR_JSON_CODEC(LogTail);

/// Newest first.
Result<std::vector<SavedLogFile>> list_log_files(const Path& instance_directory);

/// The whole text, unpacked and redacted.
Result<std::string> read_saved_log(const Path& instance_directory, std::string_view name, const Redactor& redactor);
Result<LogTail> read_log_tail(const Path& instance_directory, std::string_view name, const Redactor& redactor);

}  // namespace velmor
