// Files that were made on this machine have no published digest, so a receipt notes the one that they had when new.
#pragma once

#include "files/fingerprint.h"
#include "files/managed_path.h"
#include "net/net_client.h"

namespace velmor {

/// SHA-256 by name. A name is relative to a folder that the receipt's owner knows, or absolute.
using FileDigests = std::map<std::string, std::string>;

inline Result<> record_digest(FileDigests& digests, const Path& folder, const std::string& name) {
  auto digest = TRY(hash_file(folder / name, Algorithm::sha256));
  digests[name] = std::move(digest);
  return {};
}

inline bool are_intact(const NetClient& client, const Path& folder, const FileDigests& digests) {
  for (const auto& [name, digest] : digests) {
    const auto path = folder / name;
    if (!reject_symlinked_path(path) || !check_file_checksum(client, path, digest).value_or(false)) return false;
  }
  return true;
}

}  // namespace velmor
