// Two ways to know a file: the digest of its bytes, and a fingerprint that tells without reading whether it changed.
#pragma once

#include "base/digest.h"
#include "json/json.h"
#include "os/file.h"

namespace velmor {

struct Fingerprint {
  std::uint64_t size = 0;
  Time modified;
  std::uint64_t created = 0;

  static Fingerprint of(const os::FileInfo& info) { return {info.size, info.modified, info.created}; }
  /// A time before 1970 has no JSON form. Caches leave such a file out, so that it cannot spoil their save.
  bool can_be_stored() const { return modified >= Time{}; }

  bool operator==(const Fingerprint&) const = default;
};

template <>
inline constexpr auto json::fields<Fingerprint> = json::record("Fingerprint",  //
                                                               json::field<&Fingerprint::size>("size"),
                                                               json::field<&Fingerprint::modified>("modified"),
                                                               json::field<&Fingerprint::created>("created"));

/// Follows links; anything but a regular file fails with "Expected a regular file".
Result<Fingerprint> fingerprint_file(const Path& path);

/// Lower-case hexadecimal.
Result<std::string> hash_file(const Path& path, Algorithm algorithm);

}  // namespace velmor
