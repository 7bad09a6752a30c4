// Installs many small files side by side. Byte counts of eight downloads at once would only flicker, so their
// progress is told as a count of files.
#pragma once

#include "net/net_client.h"

namespace velmor {

struct FileBatch {
  std::size_t count;
  /// Asked for each report.
  std::function<std::string(std::size_t done)> label;
};

/// Calls `install` for each index, with a copy of the client that reports no bytes.
Result<> run_file_workers(const NetClient& client, const FileBatch& batch,
                          const std::function<Result<>(const NetClient&, std::size_t index)>& install);

}  // namespace velmor
