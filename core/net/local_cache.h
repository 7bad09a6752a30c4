// Reuse of what the game's official folder already holds. That folder is only read, and only a file that is provably
// the wanted one is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "base/path.h"
#include "base/result.h"

namespace velmor {

class FlushBatch;

class LocalCache {
 public:
  /// The layout of `destination_root` mirrors that of the official folder.
  LocalCache(Path source_root, Path destination_root);

  /// True when `target` now holds a verified copy; false when there was nothing usable and nothing changed.
  Result<bool> reuse_local_file(const Path& target, std::string_view digest, std::optional<std::uint64_t> size,
                                FlushBatch* batch = nullptr);

  std::uint64_t files_reused() const { return files_reused_; }
  std::uint64_t bytes_reused() const { return bytes_reused_; }

 private:
  std::optional<Path> source_of(const Path& target) const;

  Path source_root_;
  Path destination_root_;
  std::atomic<std::uint64_t> files_reused_ = 0;
  std::atomic<std::uint64_t> bytes_reused_ = 0;
};

}  // namespace velmor
