/*
 * Answers a file's SHA-512 from memory while its fingerprint matches the remembered one, and
 * otherwise reads the file and remembers the result. The lock is let go during the slow hashing,
 * so two threads may both hash one new file; the later insertion wins.
 */
#include "content/inventory/hash_cache.h"

namespace velmor {
namespace {

/// A full cache is simply emptied.
constexpr std::size_t capacity = 1024;

}  // namespace

Result<std::string> ContentHashCache::hash_content_file(const Path& path) {
  const auto file = TRY(os::canonical(path));
  const auto fingerprint = TRY(fingerprint_file(file));
  {
    const auto files = files_.lock();
    const auto known = files->find(file.native());
    if (known != files->end() && known->second.fingerprint == fingerprint) return known->second.sha512;
  }

  auto sha512 = TRY(hash_file(file, Algorithm::sha512));
  // The digest is stored under the fingerprint taken before the read, so that fingerprint must
  // still hold after it.
  if (TRY(fingerprint_file(file)) != fingerprint) return fail("Content changed during identification");

  const auto files = files_.lock();
  if (files->size() >= capacity) files->clear();
  files->insert_or_assign(file.native(), Hashed{fingerprint, sha512});
  return sha512;
}

}  // namespace velmor
