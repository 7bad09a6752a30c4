#include "content/manifest.h"

#include <algorithm>

#include "files/json_file.h"

namespace velmor {

template <>
constexpr auto json::fields<SharedFile> = json::record("SharedFile",
                                                       json::field<&SharedFile::dependency>("dependency").defaulted(),
                                                       json::field<&SharedFile::kept>("kept").defaulted(),
                                                       json::field<&SharedFile::path>("path"),
                                                       json::field<&SharedFile::sha512>("sha512"),
                                                       json::field<&SharedFile::storage>("storage"),
                                                       json::field<&SharedFile::version>("version"));
VELMOR_JSON_RECORD(SharedFile);

std::string content_manifest_path(ContentKind kind, std::string_view file_name) {
  while (file_name.ends_with(disabled_suffix)) file_name.remove_suffix(disabled_suffix.size());
  return fmt::format("{}/{}", folder_name(kind), file_name);
}

std::optional<std::string> content_name_from_path(std::string_view path) {
  const auto components = split(path, '/');
  if (components.size() < 2) return std::nullopt;
  const auto kind = std::ranges::find(content_kinds, components[0], folder_name);
  if (kind == content_kinds.end()) return std::nullopt;
  return content_manifest_path(*kind, components[1]);
}

std::optional<std::string_view> recorded_file_name(const SharedFile& entry, ContentKind kind) {
  const std::string_view path = entry.path;
  const auto slash = path.find('/');
  if (slash == std::string_view::npos || path.substr(0, slash) != folder_name(kind)) return std::nullopt;
  return path.substr(slash + 1);
}

Result<ContentManifest> read_content_manifest(const Instance& instance) {
  const auto path = instance.directory / content_manifest_name;
  const auto text = TRY(read_managed_file(path).context("Could not read {}", path));
  if (!text) return ContentManifest();
  // Without the file the mods stay, but the launcher forgets where they came from and which ones others need.
  return json::read<ContentManifest>(*text).context(
      "Could not read the content list {}. Restore it from a backup, or delete it to keep the files without their "
      "download records. The original file has been preserved",
      path);
}

Result<std::string> content_manifest_json(const ContentManifest& manifest) {
  return json::write(manifest, json::Style::pretty);
}

Result<> write_content_manifest(const Instance& instance, const ContentManifest& manifest) {
  return write_json_file(instance.directory / content_manifest_name, manifest);
}

const SharedFile* find_manifest_entry(const ContentManifest& manifest, std::string_view path) {
  const auto found = std::ranges::find(manifest.rbegin(), manifest.rend(), path, &SharedFile::path);
  return found == manifest.rend() ? nullptr : &*found;
}

void remove_manifest_entry(ContentManifest& manifest, std::string_view path) {
  std::erase_if(manifest, [&](const SharedFile& entry) { return entry.path == path; });
}

void replace_manifest_entry(ContentManifest& manifest, SharedFile entry) {
  remove_manifest_entry(manifest, entry.path);
  manifest.push_back(std::move(entry));
}

}  // namespace velmor
