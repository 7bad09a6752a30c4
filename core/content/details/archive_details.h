// The name, version and icon that a content archive declares, in the metadata file of whichever loader it was made for.
// Archives come from strangers: every read has a limit, and whatever is missing or malformed leaves its field empty.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"

namespace velmor {

class ZipArchive;

struct ArchiveDetails {
  std::optional<std::string> name;
  std::optional<std::string> version;
  /// An entry that exists and is small enough to be an icon.
  std::optional<std::string> icon_path;

  bool operator==(const ArchiveDetails&) const = default;
};

/// None for a text that is empty, or too long to be a name, a version or a path.
inline std::optional<std::string> declared_text(std::string_view text) {
  return text.empty() || text.size() > 256 ? std::nullopt : std::optional<std::string>(text);
}

ArchiveDetails read_archive_details(const ZipArchive& archive);

/// The entry as a "data:" address, if it is a PNG image of a modest size.
std::optional<std::string> read_icon_data_url(const Path& archive, const std::string& icon_path);

}  // namespace velmor
