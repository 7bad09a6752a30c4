// Reading ZIP archives. They come from strangers: an entry's name and its announced size are claims, not facts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/file.h"

struct zip;

namespace velmor {

struct ZipEntry {
  std::uint64_t index;
  std::string name;
  /// As announced. A read never yields more than this.
  std::uint64_t size;
  os::FileType type;
  /// 0 when the archive does not say.
  std::uint32_t permissions;
};

/// The cause of a failed read whose entry yields more or fewer bytes than it announces.
struct AnnouncedSizeMismatch {};
/// The cause of a failure of the archive's own bytes: cut short, or no archive at all.
struct BrokenArchive {};

/// For one thread at a time; open the file again for each worker.
class ZipArchive {
 public:
  static Result<ZipArchive> open(const Path& path);
  static Result<ZipArchive> open(os::File file);
  /// An archive that lay inside another.
  static Result<ZipArchive> from_bytes(std::string bytes);

  /// Another reader of the same archive, for another thread.
  Result<ZipArchive> reopen() const;

  std::uint64_t size() const;
  Result<std::vector<ZipEntry>> entries() const;
  std::optional<ZipEntry> find(const std::string& name) const;
  /// As `find`, with the reason when there is no such entry.
  Result<ZipEntry> locate(const std::string& name) const;

  /// Hands the entry to `sink` block by block, and checks its size and checksum.
  Result<> stream(const ZipEntry& entry, const os::BlockSink& sink) const;
  /// Refuses an entry of more than `limit` bytes.
  Result<std::string> read(const ZipEntry& entry, std::uint64_t limit) const;

 private:
  ZipArchive(zip* archive, std::unique_ptr<std::string> bytes, os::Descriptor file = {});
  Result<ZipEntry> entry_at(std::uint64_t index) const;

  std::unique_ptr<std::string> bytes_;
  /// The archive's file, kept for `reopen`, as the reader keeps a copy of its own; none for an archive read from bytes.
  os::Descriptor file_;
  std::unique_ptr<zip, void (*)(zip*)> archive_;
};

}  // namespace velmor
