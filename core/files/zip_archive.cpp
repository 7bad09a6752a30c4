/*
 * Opens a ZIP archive from a file or from bytes in memory and reads its entries through libzip.
 * Each archive keeps what its reader depends on: the bytes themselves, or a second descriptor from
 * which `reopen` makes an independent reader. Entries are described from the archive's directory
 * first; their contents are read later by index, and the announced size is then held against what
 * really comes out.
 */
#include "files/zip_archive.h"

#include <zip.h>

#include <array>

namespace velmor {
namespace {

/// Owns libzip's error record.
struct OpenError : zip_error_t {
  OpenError() { zip_error_init(this); }
  OpenError(const OpenError&) = delete;
  ~OpenError() { zip_error_fini(this); }
};

Failure fail_with(zip_error_t* error) { return fail(CoreError(zip_error_strerror(error), BrokenArchive{})); }

/// The type in a Unix mode, as ZIP stores it on any system.
os::FileType type_of(std::uint32_t mode, std::string_view name) {
  // The top four bits give the type: 0120777 >> 12 is 0xA, a link. Folders and files are told
  // apart by the trailing slash, even when the mode is 0.
  switch (mode >> 12) {
    case 0xA: return os::FileType::link;
    case 0x0:
    case 0x4:
    case 0x8: return name.ends_with('/') ? os::FileType::directory : os::FileType::file;
    default: return os::FileType::other;
  }
}

}  // namespace

// The reader points into `bytes_`, which is declared before it and so outlives it. Discarding
// closes the archive without writing anything.
ZipArchive::ZipArchive(zip* archive, std::unique_ptr<std::string> bytes, os::Descriptor file)
    : bytes_(std::move(bytes)), file_(std::move(file)), archive_(archive, zip_discard) {}

Result<ZipArchive> ZipArchive::open(const Path& path) {
  auto file = TRY(os::File::open(path));
  return open(std::move(file));
}

Result<ZipArchive> ZipArchive::open(os::File file) {
  // libzip takes a file without bytes for an archive without entries.
  int code = ZIP_ER_NOZIP;
  if (TRY(file.info()).size > 0) {
    // Duplicated beforehand, because libzip takes over the descriptor once it has opened the
    // archive.
    auto kept = TRY(os::duplicate(file.descriptor()));
    if (zip_t* archive = zip_fdopen(file.descriptor().number(), 0, &code)) {
      // Now libzip closes this descriptor; keeping it here as well would close it twice. After a
      // failed opening it stays with `file`.
      file.descriptor().release();
      return ZipArchive(archive, nullptr, std::move(kept));
    }
  }
  OpenError error;
  zip_error_set(&error, code, 0);
  return fail_with(&error);
}

Result<ZipArchive> ZipArchive::from_bytes(std::string bytes) {
  // On the heap, so that the buffer keeps its address when the archive object is moved.
  auto kept = std::make_unique<std::string>(std::move(bytes));
  OpenError error;
  zip_source_t* source = zip_source_buffer_create(kept->data(), kept->size(), 0, &error);
  if (zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr) {
    return ZipArchive(archive, std::move(kept));
  }
  // An opened archive owns its source; on failure it is still ours to free, and null is allowed.
  zip_source_free(source);
  return fail_with(&error);
}

Result<ZipArchive> ZipArchive::reopen() const {
  if (bytes_) return from_bytes(*bytes_);
  return open(TRY(os::File::reopen(file_.number())));
}

std::uint64_t ZipArchive::size() const { return zip_get_num_entries(archive_.get(), 0); }

Result<std::vector<ZipEntry>> ZipArchive::entries() const {
  std::vector<ZipEntry> entries;
  for (std::uint64_t index = 0; index < size(); ++index) {
    auto entry = TRY(entry_at(index));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<ZipEntry> ZipArchive::find(const std::string& name) const {
  auto entry = locate(name);
  return entry ? std::optional(std::move(*entry)) : std::nullopt;
}

Result<ZipEntry> ZipArchive::locate(const std::string& name) const {
  const auto index = zip_name_locate(archive_.get(), name.c_str(), 0);
  if (index < 0) return fail_with(zip_get_error(archive_.get()));
  return entry_at(index);
}

Result<ZipEntry> ZipArchive::entry_at(std::uint64_t index) const {
  zip_stat_t status;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_stat_index(archive_.get(), index, 0, &status) != 0 ||
      zip_file_get_external_attributes(archive_.get(), index, 0, &system, &attributes) != 0) {
    return fail_with(zip_get_error(archive_.get()));
  }
  // Only Unix and OS X archives have a mode in the upper half: 0x81ED0000 gives 0100755, a file
  // with permissions 0755. For others 0 leaves the type to the name.
  const std::uint32_t mode = system == ZIP_OPSYS_UNIX || system == ZIP_OPSYS_OS_X ? attributes >> 16 : 0;
  return ZipEntry{index, status.name, status.size, type_of(mode, status.name), mode & 0777};
}

Result<> ZipArchive::stream(const ZipEntry& entry, const os::BlockSink& sink) const {
  const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive_.get(), entry.index, 0),
                                                               zip_fclose);
  if (!file) return fail_with(zip_get_error(archive_.get()));

  std::array<char, 64 * 1024> block;
  std::uint64_t total = 0;
  while (const auto count = zip_fread(file.get(), block.data(), block.size())) {
    if (count < 0) return fail_with(zip_file_get_error(file.get()));
    total += count;
    // Stops before the surplus block reaches the sink. With 100,000 bytes announced, blocks of
    // 65,536 and 34,464 pass, and one byte more ends the loop and fails below.
    if (total > entry.size) break;
    TRY(sink({block.data(), static_cast<std::size_t>(count)}));
  }
  if (total != entry.size) {
    return fail(
        CoreError(fmt::format("Archive entry {} is not of its announced size", entry.name), AnnouncedSizeMismatch{}));
  }
  return {};
}

Result<std::string> ZipArchive::read(const ZipEntry& entry, std::uint64_t limit) const {
  // The announced size is enough to check, since `stream` hands over no more than that.
  if (entry.size > limit) return fail("Archive entry {} is too large", entry.name);
  std::string bytes;
  TRY(stream(entry, [&](std::string_view block) {
    bytes += block;
    return Result<>();
  }));
  return bytes;
}

}  // namespace velmor
