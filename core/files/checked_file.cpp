/*
 * Sends each block to the hashers and then to the temporary file, and counts its bytes, so size
 * and digests are ready without a second reading.
 */
#include "files/checked_file.h"

#include <algorithm>

namespace velmor {

CheckedFile::CheckedFile(TemporaryFile file, std::initializer_list<Algorithm> algorithms) : file_(std::move(file)) {
  for (const auto algorithm : algorithms) {
    const bool is_new = std::ranges::count(digests_, algorithm, &Digest::algorithm) == 0;
    if (is_new) digests_.push_back({algorithm, Hasher(algorithm)});
  }
}

Result<> CheckedFile::write(std::string_view block) {
  for (auto& digest : digests_) digest.hasher.add(block);
  size_ += block.size();
  return file_.write(block);
}

const std::string& CheckedFile::digest(Algorithm algorithm) {
  auto& digest = digests_.at(std::ranges::find(digests_, algorithm, &Digest::algorithm) - digests_.begin());
  // Finishes the hasher on the first request only; later requests return the kept text.
  if (digest.finished.empty()) digest.finished = digest.hasher.finish();
  return digest.finished;
}

}  // namespace velmor
