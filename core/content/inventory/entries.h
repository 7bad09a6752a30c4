// The entries of one content folder, joined with what the manifest and the modpack say about them. It costs one
// inspection for each entry, opens none of them and creates nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/manifest.h"
#include "files/fingerprint.h"

namespace velmor {

struct ContentEntry {
  /// Supplied by the instance's modpack.
  bool bundled = false;
  bool dependency = false;
  bool kept = false;
  /// The names, without ".disabled", of the other files whose releases require this one.
  std::vector<std::string> required_by;
  bool is_directory = false;
  std::optional<std::string> project_id;
  std::optional<std::string> sha512;
  std::optional<std::string> storage;
  std::string filename;
  bool enabled = true;
  std::uint64_t size = 0;

  // The page does not get these.

  /// Has the exact bytes of the name, which `filename` shows as text.
  Path path;
  Fingerprint fingerprint;
  /// Points into the manifest that was listed with the entry. Null without a record or a release.
  const Version* release = nullptr;
};

VELMOR_JSON_CODEC(ContentEntry);

struct ContentEntries {
  /// In the byte order of their names.
  std::vector<ContentEntry> entries;
  std::shared_ptr<const ContentManifest> manifest;

  /// Null when nothing has exactly this name.
  const ContentEntry* find(std::string_view filename) const;
};

/// With `bundled` given, the result is empty unless some entry is in that state; it is never only a part of the folder.
Result<ContentEntries> list_content_entries(const Instance& instance, ContentKind kind, const Path& data_directory,
                                            std::optional<bool> bundled = {});

}  // namespace velmor
