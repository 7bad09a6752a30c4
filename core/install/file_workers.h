// Installs many small files side by side. Byte counts of eight downloads at once would only flicker, so their
// progress is told as a count of files.
#pragma once

#include <atomic>

#include "net/net_client.h"

namespace velmor {

struct FileBatch {
  std::size_t count;
  /// Asked for each report.
  std::function<std::string(std::size_t done)> label;
};

/// Reads each file once through the client's verification run, the largest first, so that the steps which check them
/// afterwards find them verified and only look at them. Whatever does not match is left to those steps. Does nothing
/// without a run, and gives up when `stop` is set.
void read_ahead(const NetClient& client, std::vector<Download> files, const std::atomic<bool>& stop);

/// Calls `install` for each index, with a copy of the client that reports no bytes.
Result<> run_file_workers(const NetClient& client, const FileBatch& batch,
                          const std::function<Result<>(const NetClient&, std::size_t index)>& install);

}  // namespace velmor
