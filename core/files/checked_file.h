// A temporary file that is counted and hashed as its bytes arrive, so that checking it never reads it back.
#pragma once

#include <optional>
#include <vector>

#include "base/digest.h"
#include "files/atomic_write.h"

namespace velmor {

class CheckedFile {
 public:
  CheckedFile(TemporaryFile file, std::initializer_list<Algorithm> algorithms);

  Result<> write(std::string_view block);

  std::uint64_t size() const { return size_; }
  /// In lower case, by one of the algorithms asked for. It ends the writing.
  const std::string& digest(Algorithm algorithm);

  TemporaryFile& temporary() { return file_; }

 private:
  struct Digest {
    Algorithm algorithm;
    Hasher hasher;
    std::string finished;
  };

  TemporaryFile file_;
  std::vector<Digest> digests_;
  std::uint64_t size_ = 0;
};

}  // namespace velmor
