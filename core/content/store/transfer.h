// One caller's side of a download: its progress reports, and the size limit that keeps a body from filling the disk.
#pragma once

#include "content/store/downloads.h"
#include "files/checked_file.h"

namespace velmor {

/// Tells a fetch that its caller broke off from one that failed: the first is neither retried nor shared.
class Transfer {
 public:
  explicit Transfer(const DownloadWatcher& watcher) : watcher_(watcher) {}

  std::stop_token stop() const { return watcher_.stop; }
  bool is_interrupted() const { return interrupted_; }

  Result<> report(std::uint64_t received);
  /// Asks whether to go on.
  Result<> poll() { return report(0); }

 private:
  const DownloadWatcher& watcher_;
  bool interrupted_ = false;
};

/// Passes one response's body to a file.
class IncomingBody {
 public:
  IncomingBody(CheckedFile& file, Transfer& transfer, std::uint64_t size, SizeRule rule)
      : file_(file), transfer_(transfer), size_(size), rule_(rule) {}

  /// Replaces the expected size, before the first block.
  void expect_exactly(std::uint64_t size);

  Result<> receive(std::string_view block);
  /// Takes the outcome of the request, and checks the size.
  Result<> finish(Result<> request);

 private:
  Failure size_mismatch(std::uint64_t read) const;

  CheckedFile& file_;
  Transfer& transfer_;
  std::uint64_t size_;
  SizeRule rule_;
  Stopwatch since_report_;
};

}  // namespace velmor
