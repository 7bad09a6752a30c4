// Flushing for work that may write three files or four thousand. A flush of the whole file system is far cheaper than
// thousands of single ones, but it also waits for what other programs wrote, so the first few files go one by one.
#pragma once

#include <atomic>

#include "files/atomic_write.h"

namespace velmor {

/// Only for files that are checked before they are trusted: until `finish`, a power cut may damage them.
class FlushBatch {
 public:
  /// From any thread.
  Result<> add(TemporaryFile& file) { return ++count_ <= flushed_singly ? file.sync() : Result<>(); }

  /// `folder` lies on the same file system as the files.
  Result<> finish(const Path& folder) const {
    return count_ > flushed_singly ? os::sync_file_system(folder) : Result<>();
  }

 private:
  static constexpr std::size_t flushed_singly = 200;

  std::atomic<std::size_t> count_ = 0;
};

/// At once, or as part of `batch` if there is one.
inline Result<> flush(TemporaryFile& file, FlushBatch* batch) { return batch ? batch->add(file) : file.sync(); }

}  // namespace velmor
