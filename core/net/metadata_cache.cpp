/*
 * Keeps each fetched document on disk beside its SHA-256 and answers from that pair while the two
 * still match.
 */
#include "net/metadata_cache.h"

#include "base/digest.h"
#include "files/atomic_write.h"
#include "files/managed_path.h"

namespace velmor {

Result<std::string> fetch_cached_metadata(const NetClient& client, const Path& cache_folder, const std::string& url,
                                          Freshness freshness) {
  // Hashing the address gives a file name of fixed length without slashes; a different query gives
  // a separate entry.
  const auto key = hex_digest(Algorithm::sha256, url);
  const auto document_path = TRY(resolve_managed_path(cache_folder, fmt::format("metadata/{}.txt", key)));
  const auto digest_path = TRY(resolve_managed_path(cache_folder, fmt::format("metadata/{}.sha256", key)));

  if (freshness == Freshness::stored && !is_full_check(client)) {
    // A missing or unreadable digest, a mismatch or a failed check all fall through to the
    // download.
    const auto digest = os::read_file(digest_path, 128);
    if (digest && check_file_checksum(client, document_path, *digest).value_or(false))
      return os::read_file(document_path);
  }

  auto document = TRY(download_bytes(client, url));
  // The document first: if the digest does not follow, the pair fails its check and is fetched again.
  TRY(write_file_atomically(document_path, document));
  TRY(write_file_atomically(digest_path, hex_digest(Algorithm::sha256, document), Durability::unflushed));
  return document;
}

}  // namespace velmor
