/*
 * Unpacks ZIP entries below a destination folder. `extract_java_archive` picks the entries and
 * resolves their targets, and `extract_zip_entry` writes each one through a temporary file. The
 * first failure ends the run.
 */
#include "install/archives.h"

#include <algorithm>

#include "files/atomic_write.h"
#include "files/managed_path.h"

namespace velmor {

Result<> extract_java_archive(const Path& archive_path, const Path& destination,
                              std::span<const std::string> skipped_prefixes) {
  const auto archive = TRY(ZipArchive::open(archive_path));
  for (const auto& entry : TRY(archive.entries())) {
    // Directory entries end in a slash: "bin/" becomes "bin", while a name of slashes alone
    // becomes empty and is passed over. Prefixes are compared with the untrimmed name, so "bin/"
    // also skips the folder itself.
    const auto name = entry.name.substr(0, entry.name.find_last_not_of('/') + 1);
    const auto is_skipped = [&](const std::string& prefix) { return entry.name.starts_with(prefix); };
    if (name.empty() || std::ranges::any_of(skipped_prefixes, is_skipped)) continue;

    const auto target = TRY(resolve_managed_path(destination, name));
    TRY(extract_zip_entry(archive, entry, target));
  }
  return {};
}

Result<> extract_zip_entry(const ZipArchive& archive, const ZipEntry& entry, const Path& target) {
  if (entry.type == os::FileType::link) return fail("Archive contains a symlink");
  if (entry.type == os::FileType::directory) return os::create_directories(target);

  auto temporary = TRY(TemporaryFile::beside(target));
  TRY(archive.stream(entry, [&](std::string_view block) { return temporary.write(block); }));
  // Any execute bit gives 0755. It is set before publishing, so the target never appears without
  // it.
  if (entry.permissions & 0111) TRY(temporary.file().set_permissions(0755));
  return temporary.publish_as(target);
}

}  // namespace velmor
