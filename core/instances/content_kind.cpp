/*
 * Decides what counts as content of a kind, and sums up the state of a kind's folder in a short
 * stamp. Both listings pass their entries through `is_content_entry`, so they agree on names and
 * folders without opening an archive. `validate_content_archive` is the costlier check, which
 * looks inside. Stamps are made from file information alone.
 */
#include "instances/content_kind.h"

#include <algorithm>

#include "base/digest.h"
#include "files/managed_path.h"
#include "files/zip_archive.h"
#include "instances/ownership.h"

namespace velmor {
namespace {

// The name must match in full, so "a/pack.mcmeta" does not count as being at the root. For shaders
// the bare folder entry "shaders/" is enough. A mod has no required entry.
Result<> check_structure(ContentKind kind, const std::vector<ZipEntry>& entries) {
  const auto is_shader = [](const ZipEntry& entry) { return entry.name.starts_with("shaders/"); };
  switch (kind) {
    case ContentKind::mod: break;
    case ContentKind::resourcepack:
    case ContentKind::datapack:
      if (std::ranges::count(entries, "pack.mcmeta", &ZipEntry::name) == 0) {
        return fail("Pack is missing pack.mcmeta at its root");
      }
      break;
    case ContentKind::shader:
      if (std::ranges::none_of(entries, is_shader)) return fail("Shader pack is missing its shaders folder");
      break;
  }
  return {};
}

/// Whether an entry is content of the kind. A link counts by its own name, whatever it leads to.
bool is_content_entry(ContentKind kind, const Path& folder, const std::string& name, os::FileType type) {
  return type == os::FileType::directory ? is_content_folder(kind, folder / name) : has_content_extension(kind, name);
}

}  // namespace

bool has_content_extension(ContentKind kind, std::string_view file_name) {
  // The disabled suffix is taken off first, so "b.jar.disabled" is judged as "b.jar". Case
  // matters: "c.JAR" is no mod.
  return without_suffix(file_name, disabled_suffix).ends_with(content_extension(kind));
}

bool is_content_folder(ContentKind kind, const Path& path) {
  if (kind == ContentKind::mod || path.filename().native().starts_with('.')) return false;
  const bool is_shader = kind == ContentKind::shader;
  // The sign must be of the right type and not reached through a link: a folder named
  // "pack.mcmeta" does not make a pack.
  const auto sign = os::info_refusing_links(path / (is_shader ? "shaders" : "pack.mcmeta"));
  return sign && (is_shader ? sign->is_directory() : sign->is_file());
}

Result<> validate_content_archive(ContentKind kind, const Path& path) {
  auto file = TRY(os::File::open(path));
  const auto archive = TRY(ZipArchive::open(std::move(file)).context("Invalid content archive"));
  const auto entries = TRY(archive.entries().context("Invalid content archive"));
  // Stands before the structure check, so that an empty pack is called empty and not short of one
  // file.
  if (entries.empty()) return fail("Empty content archive");
  TRY(check_structure(kind, entries));
  // The data is thrown away. Reading it to the end is what brings out a damaged entry, by its
  // checksum.
  for (const auto& entry : entries) TRY(archive.stream(entry, [](std::string_view) { return Result<>(); }));
  return {};
}

CoreError content_folder_failure(const CoreError& error, std::string_view step, const Path& folder) {
  const auto context = fmt::format("Could not {} the folder {}", step, folder);
  // A file in the folder's place can show up as either of these two codes. Both become
  // `not_a_directory` with advice, while other errors just gain the context.
  if (!error.is(std::errc::file_exists) && !error.is(std::errc::not_a_directory)) return error.wrapped_in(context);
  return CoreError::advising(in_the_way("A file of that name"), std::errc::not_a_directory).wrapped_in(context);
}

Result<std::vector<ContentFileEntry>> list_content_folder(ContentKind kind, const Path& folder) {
  auto entries = os::list_directory(folder);
  if (!entries) return fail(content_folder_failure(entries.error(), "read", folder));
  std::vector<ContentFileEntry> content;
  for (const auto& entry : *entries) {
    if (!is_content_entry(kind, folder, entry.name, entry.type)) continue;
    content.push_back({folder / entry.name, to_valid_utf8(entry.name), entry.type == os::FileType::directory});
  }
  return content;
}

Result<std::vector<InspectedContent>> inspect_content_folder(ContentKind kind, const Path& folder) {
  auto entries = os::inspect_directory(folder);
  if (!entries) return fail(content_folder_failure(entries.error(), "read", folder));
  std::vector<InspectedContent> content;
  content.reserve(entries->size());
  for (auto& entry : *entries) {
    if (!is_content_entry(kind, folder, entry.name, entry.info.type)) continue;
    // Made before the next line moves `entry.name` away.
    auto name = to_valid_utf8(entry.name);
    content.push_back({std::move(entry.name), std::move(name), entry.info.type == os::FileType::directory, entry.info});
  }
  return content;
}

Result<std::string> compute_content_stamp(const Instance& instance, ContentKind kind) {
  auto state = instance.directory.native();
  for (const auto name : {folder_name(kind), content_manifest_name, owner_marker_name}) {
    const auto path = TRY(resolve_managed_path(instance.directory, name));
    const auto info = TRY(os::find_entry(path));
    // A missing entry still adds its "|", so the three keep their places: a folder without
    // manifest or marker gives "/a|5 4096 7||". The folder's own time changes when a name in it
    // comes or goes, which is why no listing is needed.
    state += info ? fmt::format("|{} {} {}", info->modified.time_since_epoch().count(), info->size, info->inode) : "|";
  }
  return short_digest(state);
}

ContentStamps snapshot_content_stamps(const Instance& instance) {
  ContentStamps stamps;
  for (const auto kind : content_kinds) {
    if (auto stamp = compute_content_stamp(instance, kind)) stamps.emplace(kind, std::move(*stamp));
  }
  return stamps;
}

}  // namespace velmor
