/*
 * Finds the name, version and icon path in an open archive, and serves the icon image on request.
 * read_archive_details lets the first metadata file that can be read fill the fields, then
 * replaces a version the build left as a placeholder, and keeps an icon path only if the archive
 * holds that entry. read_icon_data_url is a separate step that opens the archive again and takes
 * the path found earlier. Failures along the way become empty values, not errors.
 */
#include "content/details/archive_details.h"

#include <map>

#include "content/details/mods_toml.h"
#include "files/png.h"
#include "files/zip_archive.h"
#include "json/value.h"

namespace velmor {
namespace {

constexpr std::uint64_t metadata_limit = 256 << 10;
constexpr std::uint64_t manifest_limit = 64 << 10;
constexpr std::uint64_t icon_limit = 512 << 10;
constexpr std::uint32_t longest_icon_side = 2048;
// Signed, so that a smaller side gives a negative difference: 32 - 64 is -32, a distance of 32.
constexpr std::int64_t preferred_icon_side = 64;

// An entry that is absent, unreadable or over the limit gives none, which lets read_metadata go on
// to the next format.
std::optional<std::string> read_archive_entry(const ZipArchive& archive, const std::string& name, std::uint64_t limit) {
  const auto entry = archive.find(name);
  if (!entry) return std::nullopt;
  auto bytes = archive.read(*entry, limit);
  return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
}

// A value that is missing or not a text becomes an empty one, which declared_text turns into none.
std::optional<std::string> text_at(const json::Value& record, std::string_view key) {
  return declared_text(json::as_text(json::at(record, key)).value_or(""));
}

/// Fabric's own reader lets a string run over several lines, and published mods rely on that.
std::string escape_raw_newlines(std::string_view text) {
  std::string escaped;
  bool in_string = false;
  bool after_backslash = false;
  for (const char byte : text) {
    // A line break right after a backslash stays as it is: writing an escape there would make an
    // escaped backslash followed by a plain letter.
    if (in_string && !after_backslash && (byte == '\n' || byte == '\r')) {
      escaped += byte == '\n' ? "\\n" : "\\r";
      continue;
    }
    escaped += byte;
    if (byte == '"' && !after_backslash) in_string = !in_string;
    // The second of two backslashes is itself escaped and must not escape what follows. In "a\\"
    // the first sets the flag, the second clears it, and the quote then ends the string.
    after_backslash = byte == '\\' && in_string && !after_backslash;
  }
  return escaped;
}

std::optional<std::string> pick_icon_by_size(const json::Object& icons) {
  // Ordered by the distance from the preferred size, and then by key.
  std::map<std::pair<std::int64_t, std::string_view>, std::string_view> ranked;
  for (const auto& [key, value] : icons) {
    // Only plain unsigned numbers count as sizes, so keys such as "64x64" and "-64" are passed
    // over.
    const auto side = parse_integer<std::uint32_t>(without_prefix(key, "+"));
    const auto path = json::as_text(value);
    if (side && path) ranked[{std::abs(*side - preferred_icon_side), key}] = *path;
  }
  // Keys "96" and "32" are both 32 away from 64, and "32" wins because it sorts first as text.
  return ranked.empty() ? std::nullopt : std::optional<std::string>(ranked.begin()->second);
}

ArchiveDetails parse_fabric_json(std::string_view text) {
  // Escaping leaves strict JSON as it is.
  const auto mod = json::read<json::Value>(escape_raw_newlines(text)).value_or(nullptr);
  ArchiveDetails details{text_at(mod, "name"), text_at(mod, "version"), text_at(mod, "icon")};
  if (!details.name) details.name = text_at(mod, "id");
  // The icon may be one path or an object of paths by size. The object is tried only when no
  // usable text was found.
  if (!details.icon_path) details.icon_path = pick_icon_by_size(json::members(json::at(mod, "icon")));
  return details;
}

// Takes a bare list of mods or an object that holds the list as "modList", and describes the first
// mod only.
ArchiveDetails parse_mcmod_info(std::string_view text) {
  const auto document = json::read<json::Value>(text).value_or(nullptr);
  const auto& mods = json::elements(document.is_array() ? document : json::at(document, "modList"));
  if (mods.empty()) return {};
  return {text_at(mods[0], "name"), text_at(mods[0], "version"), text_at(mods[0], "logoFile")};
}

/// The first file that can be read decides, even when it makes no sense.
ArchiveDetails read_metadata(const ZipArchive& archive) {
  // The order is the precedence: an archive with both Fabric and Forge metadata is described by
  // Fabric's.
  constexpr std::pair<const char*, ArchiveDetails (*)(std::string_view)> formats[] = {
      {"fabric.mod.json", parse_fabric_json},
      {"mcmod.info", parse_mcmod_info},
      {"META-INF/neoforge.mods.toml", scan_mods_toml},
      {"META-INF/mods.toml", scan_mods_toml},
  };
  for (const auto& [name, parse] : formats) {
    if (const auto text = read_archive_entry(archive, name, metadata_limit)) return parse(*text);
  }
  return {};
}

std::optional<std::string> implementation_version(const ZipArchive& archive) {
  constexpr std::string_view attribute = "Implementation-Version: ";
  const auto manifest = read_archive_entry(archive, "META-INF/MANIFEST.MF", manifest_limit);
  if (!manifest || !is_valid_utf8(*manifest)) return std::nullopt;
  for (const auto line : split_lines(*manifest)) {
    if (line.starts_with(attribute)) return std::string(line.substr(attribute.size()));
  }
  return std::nullopt;
}

// Entry names carry no leading slash, so "/l.png" is looked up as "l.png" and "./b" as "b". Only
// the size in the entry is checked here; the image itself is not read.
std::optional<std::string> find_icon(const ZipArchive& archive, std::string_view declared) {
  while (declared.starts_with('/')) declared.remove_prefix(1);
  std::string path(without_prefix(declared, "./"));
  const auto entry = archive.find(path);
  return entry && entry->size <= icon_limit ? std::optional(std::move(path)) : std::nullopt;
}

/// Looks at the header only: enough to keep other formats, and images that unpack to gigabytes, from the page.
bool is_small_png(std::string_view bytes) {
  const auto size = png_size(bytes);
  const auto is_small = [](std::uint32_t side) { return side >= 1 && side <= longest_icon_side; };
  return size && is_small(size->width) && is_small(size->height);
}

}  // namespace

ArchiveDetails read_archive_details(const ZipArchive& archive) {
  auto details = read_metadata(archive);
  // A version such as "${file.jarVersion}" is meant to be filled in from the manifest. Without a
  // manifest value the version becomes none, so the placeholder is not shown.
  const bool has_build_placeholder = details.version && details.version->contains("${");
  if (has_build_placeholder) details.version = implementation_version(archive);
  // pack.png stands in only when no icon was declared. A declared icon that is missing leaves the
  // path empty.
  details.icon_path = find_icon(archive, details.icon_path.value_or("pack.png"));
  return details;
}

std::optional<std::string> read_icon_data_url(const Path& archive, const std::string& icon_path) {
  const auto opened = ZipArchive::open(archive);
  const auto icon = opened ? read_archive_entry(*opened, icon_path, icon_limit) : std::nullopt;
  if (!icon || !is_small_png(*icon)) return std::nullopt;
  return png_data_url(*icon);
}

}  // namespace velmor
