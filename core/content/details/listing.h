// A content folder as the page shows it: the entries with their names and versions, and icons a few at a time.
#pragma once

#include <map>

#include "content/inventory/entries.h"

namespace velmor {

class ModDetailsCache;

struct ContentDetails {
  std::string filename;
  std::optional<std::string> name;
  std::optional<std::string> version;
  /// Changes with the file and with nothing else, so that the page can cache by it.
  std::optional<std::string> file_key;
};

struct ContentListing {
  std::vector<ContentEntry> files;
  std::vector<ContentDetails> details;
};

VELMOR_JSON_CODEC(ContentListing);

/// With `bundled` given, only the entries in that state get details. Opens only the archives that the cache lacks.
ContentListing describe_content(SharedContentEntries listed, ContentKind kind, std::optional<bool> bundled,
                                ModDetailsCache& cache);

/// A "data:" address, or none, by file name.
using ContentIcons = std::map<std::string, std::optional<std::string>>;

/// A file that is missing, or is a link to outside the store, is left out.
Result<ContentIcons> read_content_icons(const Instance& instance, ContentKind kind,
                                        const std::vector<std::string>& filenames, const Path& data_directory,
                                        ModDetailsCache& cache);

}  // namespace velmor
