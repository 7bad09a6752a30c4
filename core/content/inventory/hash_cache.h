// The SHA-512 of content files that have no record, such as those the player dropped in by hand. A file is read once
// for as long as it stays the same. Nothing is saved, so every start hashes afresh.
#pragma once

#include <string>
#include <unordered_map>

#include "base/guarded.h"
#include "files/fingerprint.h"

namespace velmor {

class ContentHashCache {
 public:
  /// In lower case. Fails when the file changes while it is read. From any thread.
  Result<std::string> hash_content_file(const Path& path);

 private:
  struct Hashed {
    Fingerprint fingerprint;
    std::string sha512;
  };

  /// By canonical path.
  Guarded<std::unordered_map<std::string, Hashed>> files_;
};

}  // namespace velmor
