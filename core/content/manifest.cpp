#include "content/manifest.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "base/guarded.h"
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

namespace {

/// What a manifest was parsed from. A rewrite through `write_file_atomically` brings a new inode, and an edit in place
/// moves the change time, which no program can set back.
struct ManifestIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  Time modified;
  Time changed;
  std::uint64_t created = 0;

  explicit ManifestIdentity(const os::FileInfo& info)
      : device(info.device),
        inode(info.inode),
        size(info.size),
        modified(info.modified),
        changed(info.changed),
        created(info.created) {}
  bool operator==(const ManifestIdentity&) const = default;
};

/// The file system stamps times from a clock that advances in ticks, so two rewrites within one tick may carry equal
/// times, and the second may even get the inode the first one freed. A file changed this long ago cannot be mistaken
/// like that: any later change stamps a later time. A file system that keeps whole seconds, or two, shows no fraction
/// in either time; one that keeps finer times moves them with every tick of its clock, which is far shorter than this.
constexpr auto settling_time = std::chrono::seconds(2);
constexpr auto fine_settling_time = std::chrono::milliseconds(100);

bool has_fine_times(const os::FileInfo& info) {
  const auto fraction = [](Time time) { return time.time_since_epoch() % std::chrono::seconds(1) != Time::duration(); };
  return fraction(info.modified) && fraction(info.changed);
}

struct ParsedManifest {
  ManifestIdentity identity;
  std::shared_ptr<const ContentManifest> manifest;
  /// Kept while the file is too fresh for its identity alone to tell a change.
  std::optional<std::string> bytes;
};

/// By the manifest's path. A listing of a large instance would otherwise spend most of its time parsing a file that
/// has not changed since the last one.
class ManifestCache {
 public:
  std::shared_ptr<const ContentManifest> find(const Path& path, const ManifestIdentity& identity) const {
    const auto cache = parsed_.lock();
    const auto found = cache->find(path.native());
    if (found == cache->end() || found->second.identity != identity || found->second.bytes) return nullptr;
    return found->second.manifest;
  }

  std::shared_ptr<const ContentManifest> find(const Path& path, std::string_view bytes) const {
    const auto cache = parsed_.lock();
    const auto found = cache->find(path.native());
    if (found == cache->end() || found->second.bytes != bytes) return nullptr;
    return found->second.manifest;
  }

  void store(const Path& path, ParsedManifest parsed) {
    auto cache = parsed_.lock();
    if (cache->size() >= most_manifests && !cache->contains(path.native())) cache->clear();
    cache->insert_or_assign(path.native(), std::move(parsed));
  }

 private:
  /// More than a library usually holds; a larger one is parsed again now and then.
  static constexpr std::size_t most_manifests = 64;
  Guarded<std::unordered_map<std::string, ParsedManifest>> parsed_;
};

ManifestCache& manifest_cache() {
  static ManifestCache cache;
  return cache;
}

}  // namespace

Result<std::shared_ptr<const ContentManifest>> read_shared_content_manifest(const Instance& instance) {
  static const auto empty = std::make_shared<const ContentManifest>();
  const auto path = instance.directory / content_manifest_name;
  const auto info = os::info_refusing_links(path);
  if (!info) {
    if (info.error().is(std::errc::too_many_symbolic_link_levels)) TRY(reject_symlinked_path(path));
    if (info.error().is_not_found()) return empty;
    return fail(info.error());
  }
  const ManifestIdentity identity(*info);
  auto& cache = manifest_cache();
  if (auto manifest = cache.find(path, identity)) return manifest;

  auto bytes = os::read_file(path);
  if (!bytes && bytes.error().is_not_found()) return empty;
  if (!bytes) return fail(std::move(bytes).error().wrapped_in(fmt::format("Could not read {}", path)));
  auto manifest = cache.find(path, *bytes);
  if (!manifest) {
    // Without the file the mods stay, but the launcher forgets where they came from and which ones others need.
    auto parsed = TRY(json::read<ContentManifest>(*bytes).context(
        "Could not read the content list {}. Restore it from a backup, or delete it to keep the files without their "
        "download records. The original file has been preserved",
        path));
    manifest = std::make_shared<const ContentManifest>(std::move(parsed));
  }
  const auto settled =
      info->changed + (has_fine_times(*info) ? Time::duration(fine_settling_time) : settling_time) < WallClock::now();
  cache.store(path, {identity, manifest, settled ? std::nullopt : std::optional(std::move(*bytes))});
  return manifest;
}

Result<ContentManifest> read_content_manifest(const Instance& instance) {
  return *TRY(read_shared_content_manifest(instance));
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
