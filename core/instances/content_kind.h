// The four kinds of content, and the rules for what counts as such. Listings, installs and packs all use these, so that
// a file which one of them accepts is seen by the others.
#pragma once

#include <map>

#include "instances/instance.h"
#include "os/file.h"

namespace velmor {

enum class ContentKind { mod, resourcepack, datapack, shader };

template <>
inline constexpr auto json::words<ContentKind> = std::array{"mod", "resourcepack", "datapack", "shader"};

/// In the order in which they are indexed.
inline constexpr std::array content_kinds{
    ContentKind::mod, ContentKind::shader, ContentKind::resourcepack, ContentKind::datapack};

inline constexpr std::string_view disabled_suffix = ".disabled";
inline constexpr std::string_view content_manifest_name = ".velmor-content.json";

/// Directly in the instance directory.
constexpr std::string_view folder_name(ContentKind kind) {
  return std::array{"mods", "resourcepacks", "datapacks", "shaderpacks"}[static_cast<std::size_t>(kind)];
}

/// As the player calls one of the kind.
constexpr std::string_view content_noun(ContentKind kind) {
  return std::array{"mod", "resource pack", "data pack", "shader pack"}[static_cast<std::size_t>(kind)];
}

constexpr std::string_view content_extension(ContentKind kind) { return kind == ContentKind::mod ? ".jar" : ".zip"; }

/// Enabled or disabled.
bool has_content_extension(ContentKind kind, std::string_view file_name);
/// Whether a folder is an unpacked pack.
bool is_content_folder(ContentKind kind, const Path& path);
/// Whether a file may enter a content folder. Reads the whole archive.
Result<> validate_content_archive(ContentKind kind, const Path& path);

struct ContentFileEntry {
  Path path;
  /// As text; `path` has the exact bytes.
  std::string name;
  bool is_folder;
};

/// As `ContentFileEntry`, for a listing of one folder whose path is known: no path is made for each entry.
struct InspectedContent {
  /// The exact bytes of the name.
  std::string entry_name;
  /// As text.
  std::string name;
  bool is_folder;
  /// Of the entry itself, a link not followed.
  os::FileInfo info;
};

/// The failure to `step` ("read", "create") the content folder `folder`, naming it. A file where the folder belongs
/// is told as such, with what to do about it.
CoreError content_folder_failure(const CoreError& error, std::string_view step, const Path& folder);

/// The content in one kind's folder, in the system's order.
Result<std::vector<ContentFileEntry>> list_content_folder(ContentKind kind, const Path& folder);
/// The same with every entry inspected, relative to the open folder.
Result<std::vector<InspectedContent>> inspect_content_folder(ContentKind kind, const Path& folder);

/// Changes whenever files of this kind are added, removed or renamed, or the manifest is written. Lists no folder.
Result<std::string> compute_content_stamp(const Instance& instance, ContentKind kind);

using ContentStamps = std::map<ContentKind, std::string>;
/// A kind whose stamp fails is left out.
ContentStamps snapshot_content_stamps(const Instance& instance);

}  // namespace velmor
