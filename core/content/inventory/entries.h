// The entries of one content folder, joined with what the manifest and the modpack say about them. It costs one
// inspection for each entry, opens none of them and creates nothing.
#pragma once

#include <memory>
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
  std::string filename;
  bool enabled = true;
  std::uint64_t size = 0;

  // The page does not get these.
  /// The folder that the entry is in, one for the whole listing.
  std::shared_ptr<const Path> folder;
  /// The exact bytes of the name, which `filename` shows as text.
  std::string entry_name;
  /// Of what the entry leads to, when it is a link.
  Fingerprint fingerprint;

  Path path() const;
  /// The text of `path()`, made without it.
  void write_path(std::string& text) const;
};

VELMOR_JSON_CODEC(ContentEntry);

struct ContentEntries {
  /// In the byte order of their names.
  std::vector<ContentEntry> entries;
  ContentManifest manifest;

  /// Null when nothing has exactly this name.
  const ContentEntry* find(std::string_view filename) const;
};

/// As `ContentEntries`, for a listing that only reads the manifest: it is shared with the manifest cache, not copied.
struct SharedContentEntries {
  std::vector<ContentEntry> entries;
  std::shared_ptr<const ContentManifest> manifest;
};

/// The content in the instance's folder of that kind, in the system's order; none when the folder is missing.
Result<std::vector<ContentFileEntry>> list_owned_content(const Instance& instance, ContentKind kind);
/// The same, with the folder created when it is missing.
Result<std::vector<ContentFileEntry>> list_content_files(const Instance& instance, ContentKind kind);
/// Of all four kinds; creates the four folders.
Result<std::uint64_t> count_content(const Instance& instance);

/// With `bundled` given, the result is empty unless some entry is in that state; it is never only a part of the folder.
Result<ContentEntries> list_content_entries(const Instance& instance, ContentKind kind, const Path& data_directory,
                                            std::optional<bool> bundled = {});
Result<SharedContentEntries> list_shared_content_entries(const Instance& instance, ContentKind kind,
                                                         const Path& data_directory, std::optional<bool> bundled = {});

/// The path of a name that the page gives back from a listing. A name that is not portable, or not text, passes only
/// when the folder really has such an entry.
Result<Path> locate_content_file(const Path& folder, std::string_view filename);

}  // namespace velmor
