// What a content folder really holds, by digest. A manifest record is believed only while the file still has the
// recorded bytes, so a file that was replaced under the same name does not pass for its project.
#pragma once

#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "content/inventory/entries.h"

namespace velmor {

class ContentHashCache;
class VerificationStore;

struct ContentInventoryItem {
  /// The exact bytes, so that two files never share a name.
  std::string filename;
  std::string sha512;
  std::optional<std::string> project;
};

using ContentInventory = std::vector<ContentInventoryItem>;

/// What spares an inventory from reading every file.
struct KnownDigests {
  const Path& data_directory;
  VerificationStore& verification;
  ContentHashCache& hashes;
};

/// Disabled files included, unpacked packs left out.
Result<ContentInventory> build_content_inventory(const Instance& instance, ContentKind kind, const KnownDigests& known,
                                                 std::stop_token stop = {});

struct ContentMembership {
  std::set<std::string> projects;
  /// Of the files that are not known as a Modrinth project's.
  std::set<std::string> hashes;
};

VELMOR_JSON_CODEC(ContentMembership);

ContentMembership summarize_membership(const ContentInventory& inventory);

/// The entries with these names, or all of them, each file with its digest.
Result<std::vector<ContentEntry>> identify_content_entries(std::vector<ContentEntry> entries,
                                                           const std::optional<std::vector<std::string>>& filenames,
                                                           ContentHashCache& hashes);

}  // namespace velmor
