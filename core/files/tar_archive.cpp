/*
 * Walks through a gzipped tar archive once, entry by entry, and creates each one below the
 * destination. An entry's name is resolved against the folder as it stands by then, so a link
 * unpacked earlier cannot carry a later entry elsewhere. The contents come from the same reader as
 * the headers, so they must be read before the next header is asked for. The first failure ends
 * the walk.
 */
#include "files/tar_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

#include "base/text.h"
#include "files/managed_path.h"
#include "os/file.h"

namespace velmor {
namespace {

constexpr std::size_t block_size = 64 << 10;

std::string_view text_of(const char* text) { return text ? text : ""; }

Failure fail_reading(archive* reader) { return fail("Invalid tar archive: {}", text_of(archive_error_string(reader))); }

/// Without empty and "." components, which archives made of a whole folder have.
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> components;
  for (const auto name : split(path, '/')) {
    if (!name.empty() && name != ".") components.emplace_back(name);
  }
  return components;
}

Result<Path> resolve_entry(const Path& destination, std::string_view name) {
  if (name.starts_with('/')) return fail("Unsafe artifact path: {}", name);
  const auto relative = join(components_of(name), "/");
  // An archive of a whole folder may begin with "./", which has no components left and means the
  // destination itself.
  return relative.empty() ? Result<Path>(destination) : resolve_managed_path(destination, relative);
}

/// A link may climb, as far as the root, and then descend. To climb after descending could pass through another link,
/// and then the text would no longer tell where it ends.
bool stays_inside(std::string_view link_name, std::string_view target) {
  const auto steps = components_of(target);
  const auto descent = std::ranges::find_if(steps, [](const auto& step) { return step != ".."; });
  // For the link "a/b/c", the target "../../d" climbs 2 of 3 components and is accepted;
  // "../../../d" climbs 3 and would leave the root, so it is refused.
  const auto climbs = static_cast<std::size_t>(descent - steps.begin());
  return !target.starts_with('/') && climbs < components_of(link_name).size() &&
         std::find(descent, steps.end(), "..") == steps.end();
}

Result<> write_contents(archive* reader, const Path& path, bool is_executable) {
  // Must create the file anew: a name that is taken then fails with an error that `extract_entry`
  // explains as a fault of the archive, and nothing is overwritten.
  auto file = TRY(os::File::create_new(path, is_executable ? 0777 : 0666));
  std::string block(block_size, '\0');
  // Zero ends the loop; a negative count is true as a condition, so the error is caught inside.
  while (const auto count = archive_read_data(reader, block.data(), block.size())) {
    if (count < 0) return fail_reading(reader);
    TRY(file.write({block.data(), static_cast<std::size_t>(count)}));
  }
  return {};
}

Result<> create_entry(archive* reader, archive_entry* entry, const Path& destination) {
  const auto name = text_of(archive_entry_pathname(entry));
  const auto path = TRY(resolve_entry(destination, name));
  const auto type = archive_entry_filetype(entry);
  if (type == AE_IFDIR) return os::create_directories(path);
  TRY(os::create_directories(path.parent_path()));

  // Looked at before the type, since a hard link has no contents of its own to unpack. Its target
  // is named from the archive's root, as entries are, and so passes the same checks.
  if (const auto* original = archive_entry_hardlink(entry)) {
    const auto existing = TRY(resolve_entry(destination, original));
    return os::create_hard_link(existing, path);
  }
  if (type == AE_IFLNK) {
    const auto target = text_of(archive_entry_symlink(entry));
    if (!stays_inside(name, target)) return fail("Archive contains a link that leaves it: {}", name);
    return os::create_symbolic_link(target, path);
  }
  if (type != AE_IFREG) return fail("Archive contains a special file: {}", name);
  return write_contents(reader, path, archive_entry_perm(entry) & 0111);
}

Result<> extract_entry(archive* reader, archive_entry* entry, const Path& destination) {
  auto created = create_entry(reader, entry, destination);
  const auto name = text_of(archive_entry_pathname(entry));
  // The folder that it unpacks into was made for it: whatever stands in an entry's way is the archive's own.
  if (!created && (created.error().is(std::errc::file_exists) || created.error().is(std::errc::not_a_directory))) {
    // Something at the path itself means a repeated entry. After a file "a", the entry "a/b" finds
    // nothing at its own path, because "a" is in the way, and gets the second message.
    const auto path = resolve_entry(destination, name);
    const auto found = path ? os::find_entry(*path) : Result<std::optional<os::FileInfo>>();
    if (found && *found) return fail("Invalid tar archive: it holds {} more than once", name);
    return fail("Invalid tar archive: it holds {} inside one of its files", name);
  }
  // Named as the archive names it: the folder that it unpacks into is a temporary one.
  if (!created && created.error().cause<std::errc>()) {
    return fail(created.error().without_subject().wrapped_in(fmt::format("Could not unpack {}", name)));
  }
  return created;
}

}  // namespace

Result<> extract_tar_gz(const Path& archive_path, const Path& destination) {
  auto file = TRY(os::File::open(archive_path));
  // Declared after `file`, so the reader is freed before the file whose descriptor it uses.
  const std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_fd(reader.get(), file.descriptor().number(), block_size) != ARCHIVE_OK) {
    return fail_reading(reader.get());
  }

  while (true) {
    archive_entry* entry = nullptr;
    const auto status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return {};
    // After a warning the entry is still usable, so only worse results stop the work.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return fail_reading(reader.get());
    TRY(extract_entry(reader.get(), entry, destination));
  }
}

}  // namespace velmor
