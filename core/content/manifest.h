// The content manifest: which files of an instance the launcher manages, and where each came from. It is always
// rewritten whole, by a caller that has the instance to itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/version.h"
#include "instances/content_kind.h"

namespace velmor {

struct SharedFile {
  /// Installed for other content, so it may be offered for removal once nothing needs it.
  bool dependency = false;
  /// The player wants it for itself.
  bool kept = false;
  /// Relative to the instance directory. A file and its disabled twin share one record.
  std::string path;
  std::string sha512;
  /// What `link_or_copy_file` answered.
  std::string storage;
  std::optional<Version> version;

  bool operator==(const SharedFile&) const = default;
};

VELMOR_JSON_CODEC(SharedFile);

using ContentManifest = std::vector<SharedFile>;

/// The `path` of a file's record: "mods/Example.jar" for "Example.jar.disabled". Letter case is kept.
std::string content_manifest_path(ContentKind kind, std::string_view file_name);
/// The item of a content folder that a relative path lies in: "mods/a" for "mods/a/b.jar".
std::optional<std::string> content_name_from_path(std::string_view path);
/// What follows the kind's folder in a record's path; none for a record of another kind.
std::optional<std::string_view> recorded_file_name(const SharedFile& entry, ContentKind kind);

/// Empty when the instance has none.
Result<ContentManifest> read_content_manifest(const Instance& instance);
/// The same without a copy. A file unchanged since it was last read is not parsed again.
Result<std::shared_ptr<const ContentManifest>> read_shared_content_manifest(const Instance& instance);
Result<std::string> content_manifest_json(const ContentManifest& manifest);
Result<> write_content_manifest(const Instance& instance, const ContentManifest& manifest);

/// Null when there is none. Of two records with one path the later counts.
const SharedFile* find_manifest_entry(const ContentManifest& manifest, std::string_view path);
void remove_manifest_entry(ContentManifest& manifest, std::string_view path);
/// Leaves `entry` as the only record of its path, at the end of the list.
void replace_manifest_entry(ContentManifest& manifest, SharedFile entry);

}  // namespace velmor
