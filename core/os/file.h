// Files and folders. Failures carry their `std::errc` and name the path they were met on, in a sentence that says what
// to do where the player can; a caller's sentence over it that names the same path takes its place.
// Every descriptor is close-on-exec, or a game that outlives the launcher would keep its files and its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/guarded.h"
#include "base/path.h"
#include "base/result.h"
#include "base/time.h"

namespace velmor::os {

enum class FileType { file, directory, link, other };

struct FileInfo {
  FileType type;
  std::uint32_t permissions;
  std::uint64_t size;
  std::uint64_t size_on_disk;
  Time modified;
  /// The last change of the bytes or the metadata: unlike `modified`, no program can set it back.
  Time changed;
  /// The birth time in nanoseconds, else the inode: never the change time, which every hard link moves.
  std::uint64_t created;
  std::uint64_t device;
  std::uint64_t inode;
  std::uint64_t mount;
  std::uint32_t link_count;

  bool is_file() const { return type == FileType::file; }
  bool is_directory() const { return type == FileType::directory; }
  bool is_link() const { return type == FileType::link; }
};

/// Follows links.
Result<FileInfo> file_info(const Path& path);
/// Describes a link itself.
Result<FileInfo> link_info(const Path& path);
/// As `link_info`, but a missing entry is no failure. Only "not found" counts as missing.
Result<std::optional<FileInfo>> find_entry(const Path& path);
/// Whether anything, a link too, stands at `path`. Only "not found" counts as nothing.
Result<bool> entry_exists(const Path& path);
/// Whether `error`, met while reading `path`, only says that the entry is gone: a listing may name a file that other
/// work removes before it is read.
bool has_vanished(const CoreError& error, const Path& path);
/// Fails with `too_many_symbolic_link_levels` when the path or any ancestor is a link, in one system call.
Result<FileInfo> info_refusing_links(const Path& path);
/// Absolute and without "." and ".." components or doubled separators, so that the text before the last separator is
/// the folder that the system walks to. A launch asks this of thousands of paths, so it takes one pass over the names.
bool is_plain_absolute(std::string_view text);

/// These follow links, and answer false to whatever cannot be inspected.
bool is_file(const Path& path);
bool is_directory(const Path& path);

/// Owns a descriptor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(other.release()) {}
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor();

  int number() const { return number_; }
  int release() { return std::exchange(number_, -1); }
  explicit operator bool() const { return number_ >= 0; }

 private:
  int number_ = -1;
};

/// Another descriptor of the same open file, closed on exec.
Result<Descriptor> duplicate(const Descriptor& descriptor);

using BlockSink = std::function<Result<>(std::string_view block)>;
inline constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();

class File {
 public:
  /// For reading. Anything but a regular file is refused, since a FIFO would block for ever.
  static Result<File> open(const Path& path);
  /// For reading and writing; fails when the name is taken, by a link too.
  static Result<File> create_new(const Path& path, std::uint32_t permissions = 0666);
  /// For reading and writing, keeping what the file holds.
  static Result<File> open_or_create(const Path& path);

  explicit File(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

  /// The file that `descriptor` has open, opened again for reading, with a position of its own: so that another thread
  /// can read it beside the first, and finds the same file even if its name has moved on meanwhile.
  static Result<File> reopen(int descriptor);

  /// The number of bytes read; 0 at the end.
  Result<std::size_t> read(char* buffer, std::size_t size);
  /// `size` bytes, or fewer at the end. Leaves the file's position alone.
  Result<std::string> read_at(std::uint64_t offset, std::size_t size) const;
  /// Hands the rest of the file to `sink`, block by block.
  Result<> read_blocks(const BlockSink& sink);
  /// The rest of the file, but no more than `limit` bytes.
  Result<std::string> read_up_to(std::uint64_t limit);
  Result<> write(std::string_view bytes);
  /// Appends the rest of `source`, inside the kernel where it can.
  Result<> append(File& source);
  Result<> sync();
  /// Starts writing the file's bytes to the disk, without waiting and without a promise: for a file that a flush of
  /// its whole file system makes durable later, which then has less left to wait for.
  Result<> start_writing_back();

  Result<FileInfo> info() const;
  Result<> set_permissions(std::uint32_t permissions);
  Result<> set_modified(Time time);
  /// Exclusive between processes until the file is closed; does not wait.
  Result<> try_lock();

  Descriptor& descriptor() { return descriptor_; }

 private:
  Descriptor descriptor_;
};

/// The file's first `limit` bytes.
Result<std::string> read_file(const Path& path, std::uint64_t limit = no_limit);

struct DirectoryEntry {
  std::string name;
  /// A link is not followed.
  FileType type;
};

/// In the system's order.
Result<std::vector<DirectoryEntry>> list_directory(const Path& path);

struct InspectedEntry {
  std::string name;
  /// As `link_info` says.
  FileInfo info;
};

/// The entries whose names `wanted` takes (all without it), in the system's order, each inspected relative to the open
/// folder: the system then looks up one name, not the whole path again for every entry. An entry that vanishes
/// meanwhile is left out. A link in place of the folder itself is not followed.
Result<std::vector<InspectedEntry>> inspect_directory(const Path& path,
                                                      const std::function<bool(std::string_view)>& wanted = {});

/// A folder held open, so that work on many of its entries names each one relative to it: the system then looks up
/// one name, not the whole path again for every entry. A link in place of the folder is not followed.
class OpenFolder {
 public:
  static Result<OpenFolder> open(const Path& path);
  /// Fails with `too_many_symbolic_link_levels` when the folder or any ancestor is a link.
  static Result<OpenFolder> open_refusing_links(const Path& path);
  /// The folder `name` inside this one, opened relative to it: its path is not walked again.
  Result<OpenFolder> open_inner(const std::string& name) const;

  /// In the system's order.
  Result<std::vector<DirectoryEntry>> list() const;
  /// As `inspect_directory` says.
  Result<std::vector<InspectedEntry>> inspect_entries(const std::function<bool(std::string_view)>& wanted = {}) const;
  /// As `link_info` says.
  Result<FileInfo> inspect(const std::string& name) const;
  Result<FileInfo> inspect(const char* name) const;
  /// A second name for the file `name` of this folder, as `as` in `to`; fails when that name is taken.
  Result<> link_into(const std::string& name, const OpenFolder& to, const std::string& as) const;
  /// Removes the file or link `name` of this folder.
  Result<> remove_file(const std::string& name) const;

  /// For the system calls of this layer.
  int number() const { return descriptor_.number(); }
  /// The path it was opened by, which its failures name.
  const Path& path() const { return path_; }

 private:
  OpenFolder(Descriptor descriptor, Path path) : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

  Descriptor descriptor_;
  Path path_;
};

/// The folders that one piece of work, such as the preparation of a launch, found free of links. Each thread keeps
/// the folder that it looked into last open: neighbours in a list of files mostly share their folder, and a file in it
/// is then inspected by its name alone, relative to the open folder, without a walk of its whole path. A folder that
/// is moved or replaced after it was opened goes unseen until the next piece of work, which starts with none open.
/// Every folder that it opened is closed with it, and a thread holds at most one at a time.
class LinkFreeFolders {
 public:
  LinkFreeFolders();
  ~LinkFreeFolders();
  LinkFreeFolders(const LinkFreeFolders&) = delete;
  LinkFreeFolders& operator=(const LinkFreeFolders&) = delete;

  /// As the free function of this name.
  Result<FileInfo> info_refusing_links(const Path& path) const;

 private:
  /// Tells this piece of work from one that a thread saw before.
  std::uint64_t serial_;
  /// The folders that threads hold open, one for each thread at most.
  mutable Guarded<std::vector<std::unique_ptr<OpenFolder>>> open_;
};

Result<Path> canonical(const Path& path);
Result<Path> read_link(const Path& path);

/// Fails when the name is taken.
Result<> create_directory(const Path& path, std::uint32_t permissions = 0777);
/// With every missing ancestor; an existing folder is fine.
Result<> create_directories(const Path& path, std::uint32_t permissions = 0777);
Result<> create_hard_link(const Path& existing, const Path& link);
Result<> create_symbolic_link(const Path& target, const Path& link);

/// Replaces what is at `to`.
Result<> rename(const Path& from, const Path& to);
/// Fails with `file_exists` when something is at `to`.
Result<> rename_without_replacing(const Path& from, const Path& to);

Result<> remove_file(const Path& path);
Result<> remove_empty_directory(const Path& path);
/// Removes a file, a link or a whole folder. Follows no link and crosses no mount; a missing path is fine. A large
/// folder is removed by a thread for each core, each removing the files of its own folders.
Result<> remove_tree(const Path& path);

/// Makes the renames and removals in a folder survive a power cut.
Result<> sync_directory(const Path& path);
/// Flushes everything on the file system that holds `path`: one call in place of thousands of single flushes.
Result<> sync_file_system(const Path& path);

}  // namespace velmor::os
