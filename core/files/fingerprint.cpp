/*
 * Makes a fingerprint from a file's metadata alone, and a digest by passing the file's blocks in
 * turn through a single hasher.
 */
#include "files/fingerprint.h"

namespace velmor {

Result<Fingerprint> fingerprint_file(const Path& path) {
  const auto info = TRY(os::file_info(path));
  if (!info.is_file()) return fail("Expected a regular file");
  return Fingerprint::of(info);
}

Result<std::string> hash_file(const Path& path, Algorithm algorithm) {
  auto file = TRY(os::File::open(path));
  Hasher hasher(algorithm);
  TRY(file.read_blocks([&](std::string_view block) {
    hasher.add(block);
    return Result<>();
  }));
  return hasher.finish();
}

}  // namespace velmor
