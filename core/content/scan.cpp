/*
 * Takes a snapshot of a content folder from file metadata alone: the manifest first, then each
 * matching entry by name. The snapshots can be compared directly, or boiled down to a short
 * digest. A folder or file that vanishes meanwhile counts as absent, while other failures end the
 * scan.
 */
#include "content/scan.h"

#include "content/store/objects.h"
#include "files/managed_path.h"

namespace velmor {
namespace {

Result<ContentScan::Identity> identify(const os::FileInfo& info) {
  if (!info.is_file()) return fail("Expected a regular file");
  return ContentScan::Identity{Fingerprint::of(info), info.inode};
}

// Has no check for a regular file, since the link itself is what is recorded.
Result<ContentScan::Identity> identify_link(const os::FileInfo& info) {
  return ContentScan::Identity{Fingerprint::of(info), info.inode};
}

std::string describe(const ContentScan::Identity& identity) {
  const auto& [size, modified, created] = identity.fingerprint;
  return fmt::format("{}:{}:{}:{}/", size, modified.time_since_epoch().count(), created, identity.inode);
}

}  // namespace

Result<ContentScan> scan_instance_content(const Instance& instance, ContentKind kind, const Path& data_directory,
                                          DisabledFiles disabled) {
  ContentScan scan{instance.directory, instance.loader, instance.game_version};
  const auto folder = TRY(resolve_managed_path(instance.directory, folder_name(kind)));
  if (const auto manifest = TRY(os::find_entry(instance.directory / content_manifest_name))) {
    scan.manifest = TRY(identify(*manifest));
  }
  auto entries = os::list_directory(folder);
  // An instance without this folder has no such content, which is a valid snapshot with no files.
  if (!entries && os::has_vanished(entries.error(), folder)) return scan;
  if (!entries) return fail(content_folder_failure(entries.error(), "read", folder));
  for (auto& [name, type] : *entries) {
    // An unpacked pack often keeps the name of its archive.
    if (type == os::FileType::directory || !has_content_extension(kind, name)) continue;
    if (disabled == DisabledFiles::skipped && name.ends_with(disabled_suffix)) continue;
    const auto path = folder / name;
    // The lambda keeps a failed TRY from leaving the whole scan, so that a vanished file can be
    // told from a real failure below.
    const auto identity = [&]() -> Result<ContentScan::Identity> {
      if (type == os::FileType::link) {
        // A link of the player's counts as itself: what it leads to is not the launcher's.
        if (TRY(is_players_link(data_directory, path))) return identify_link(TRY(os::link_info(path)));
        // A link that is not the player's must pass this check before the file behind it is
        // identified.
        TRY(verify_shared_mod_link(data_directory, path));
      }
      return identify(TRY(os::file_info(path)));
    }();
    // Gone since the folder was listed: the content is told apart by what stays.
    if (!identity && os::has_vanished(identity.error(), path)) continue;
    const auto known = TRY(identity);
    scan.files.emplace(std::move(name), known);
  }
  return scan;
}

Result<std::string> fingerprint_instance_content(const Instance& instance, ContentKind kind,
                                                 const Path& data_directory) {
  const auto scan = TRY(scan_instance_content(instance, kind, data_directory, DisabledFiles::included));
  auto text = fmt::format("{}/{}/", scan.directory, scan.manifest ? describe(*scan.manifest) : "none");
  // The map is ordered by name, so the order of the folder listing does not affect the digest.
  // Loader and game version count when scans are compared, but are not in this text.
  for (const auto& [name, identity] : scan.files) text += name + "/" + describe(identity);
  return short_digest(text);
}

}  // namespace velmor
