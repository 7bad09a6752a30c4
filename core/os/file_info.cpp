/*
 * Fills `FileInfo` from statx, for a path, for a name relative to an open folder, or for an open
 * descriptor; the public look-ups differ mainly in the flags they pass and in how they word a
 * failure. Refusing links is left to openat2 where the system has it, and to a walk over the
 * components elsewhere. `LinkFreeFolders` adds a shortcut: a thread-local record points at the
 * folder the thread used last, while the object owns that folder in a locked list. The record may
 * outlive the object, so its serial must match before its pointer is used.
 */
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "os/file.h"
#include "os/system_call.h"

namespace velmor::os {
namespace {

FileType type_of(mode_t mode) {
  if (S_ISREG(mode)) return FileType::file;
  if (S_ISDIR(mode)) return FileType::directory;
  return S_ISLNK(mode) ? FileType::link : FileType::other;
}

Time time_of(statx_timestamp time) {
  // One second short of the largest whole count, so that adding the nanoseconds cannot overflow:
  // if `Time` counted 64-bit nanoseconds, the maximum would be 9223372036 seconds and the limit
  // 9223372035.
  constexpr std::int64_t limit = std::chrono::duration_cast<Seconds>(Time::duration::max()).count() - 1;
  return Time(Seconds(std::clamp<std::int64_t>(time.tv_sec, -limit, limit)) + std::chrono::nanoseconds(time.tv_nsec));
}

Result<FileInfo> inspect(int folder, const char* name, int flags) {
  struct statx status;
  TRY(check(statx(folder, name, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &status)));
  const std::uint64_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
  const std::uint64_t birth = time_of(status.stx_btime).time_since_epoch().count();
  // statx can succeed without a birth time or a mount id, so `stx_mask` decides whether each is
  // used or its fallback. The mask 0777 drops the set-id and sticky bits: 04755 becomes 0755.
  // Blocks count 512 bytes whatever the file system's own block size, so 8 of them are 4096 bytes.
  return FileInfo{
      .type = type_of(status.stx_mode),
      .permissions = status.stx_mode & 0777u,
      .size = status.stx_size,
      .size_on_disk = status.stx_blocks * 512,
      .modified = time_of(status.stx_mtime),
      .changed = time_of(status.stx_ctime),
      .created = status.stx_mask & STATX_BTIME ? birth : status.stx_ino,
      .device = device,
      .inode = status.stx_ino,
      .mount = status.stx_mask & STATX_MNT_ID ? status.stx_mnt_id : device,
      .link_count = status.stx_nlink,
  };
}

/// The look at `path`, whose failure names it.
Result<FileInfo> inspect_path(const Path& path, int flags) {
  auto info = inspect(AT_FDCWD, path.c_str(), flags);
  if (!info) return told_on(info.error(), "Could not inspect {}", path);
  return info;
}

/// For kernels and sandboxes without openat2.
Result<FileInfo> walk_refusing_links(const Path& path) {
  // For "/a/b" this looks at "/", "/a" and "/a/b" in turn, so a link in the last place is refused
  // too, with the same ELOOP that openat2 gives.
  Path walked;
  for (const auto& component : path) {
    walked /= component;
    if (TRY(link_info(walked)).is_link()) return error_on(ELOOP, "Could not inspect {}", path);
  }
  return link_info(path);
}

/// The folder that the thread found free of links last, and in which piece of work. The folder is held open by
/// that piece of work, which may be gone once the serial is another's.
struct LastFolder {
  // Serials are handed out from 1, so 0 matches no piece of work.
  std::uint64_t serial = 0;
  std::string folder;
  const OpenFolder* open = nullptr;
};
thread_local LastFolder last_folder;

std::atomic<std::uint64_t> next_serial = 1;

}  // namespace

bool is_plain_absolute(std::string_view text) {
  if (!text.starts_with('/')) return false;
  // "/a/b" gives "a", then "b", and ends when no separator follows. A trailing or doubled
  // separator gives an empty name, so "/a/" and "/" itself are refused, while "..file" passes.
  for (std::size_t separator = 0; separator != std::string_view::npos;) {
    const auto next = text.find('/', separator + 1);
    const auto name = text.substr(separator + 1, next == std::string_view::npos ? next : next - separator - 1);
    if (name.empty() || name == "." || name == "..") return false;
    separator = next;
  }
  return true;
}

// Its failure names no path; callers add their own.
Result<FileInfo> inspect_at(int folder, const char* name, int flags) { return inspect(folder, name, flags); }

Result<FileInfo> file_info(const Path& path) { return inspect_path(path, 0); }

Result<FileInfo> link_info(const Path& path) { return inspect_path(path, AT_SYMLINK_NOFOLLOW); }

Result<std::optional<FileInfo>> find_entry(const Path& path) {
  auto info = link_info(path);
  if (info) return std::optional(*info);
  if (info.error().is_not_found()) return std::optional<FileInfo>();
  return fail(std::move(info).error());
}

Result<bool> entry_exists(const Path& path) { return TRY(find_entry(path)).has_value(); }

bool has_vanished(const CoreError& error, const Path& path) {
  // A link whose target is missing also reads as "not found", so the entry itself is looked at
  // again.
  return error.is_not_found() && entry_exists(path) == false;
}

Result<FileInfo> info_refusing_links(const Path& path) {
  // O_PATH only locates the entry, so it needs no read permission on a file and does not wait on a
  // FIFO.
  open_how how{.flags = O_PATH | O_CLOEXEC, .resolve = RESOLVE_NO_SYMLINKS};
  const Descriptor entry(static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
  if (entry) return inspect(entry.number(), "", AT_EMPTY_PATH);
  return errno == ENOSYS || errno == EPERM ? walk_refusing_links(path) : last_error_on("Could not inspect {}", path);
}

LinkFreeFolders::LinkFreeFolders() : serial_(next_serial++) {}

LinkFreeFolders::~LinkFreeFolders() = default;

Result<FileInfo> LinkFreeFolders::info_refusing_links(const Path& path) const {
  const std::string_view text = path.native();
  const auto separator = text.rfind('/');
  const auto folder = text.substr(0, separator);
  // "/file" leaves an empty folder text, and is looked at as a whole path.
  if (!is_plain_absolute(text) || folder.empty()) return os::info_refusing_links(path);
  const auto name = path.c_str() + separator + 1;

  auto& last = last_folder;
  if (last.serial != serial_ || last.folder != folder) {
    auto opened = OpenFolder::open_refusing_links(Path(folder));
    // Whatever keeps the folder from opening is told in the words of a look at the file itself.
    if (!opened) return os::info_refusing_links(path);
    // Held by pointer, so that its address stays valid in `last` when other threads make the list
    // grow.
    auto held = std::make_unique<OpenFolder>(std::move(*opened));
    const auto* now_open = held.get();
    {
      // The thread's last folder gives its place to the new one, and is closed once the others may go on.
      const auto open = open_.lock();
      // With another serial, `last.open` may already be destroyed, so it is not searched for.
      const auto mine =
          last.serial == serial_ ? std::ranges::find(*open, last.open, &std::unique_ptr<OpenFolder>::get) : open->end();
      if (mine == open->end()) {
        open->push_back(std::move(held));
      } else {
        std::swap(*mine, held);
      }
    }
    last = {serial_, std::string(folder), now_open};
  }
  // Needs no lock: only the thread that opened this folder replaces it.
  auto info = last.open->inspect(name);
  if (!info) return told_on(info.error(), "Could not inspect {}", path);
  // The folder was opened free of links, but the last name is inspected without being followed, so
  // a link there must be refused here.
  if (info->is_link()) return error_on(ELOOP, "Could not inspect {}", path);
  return info;
}

bool is_file(const Path& path) {
  const auto info = file_info(path);
  return info && info->is_file();
}

bool is_directory(const Path& path) {
  const auto info = file_info(path);
  return info && info->is_directory();
}

// The empty name with AT_EMPTY_PATH describes the open file itself, even after a rename or
// removal.
Result<FileInfo> File::info() const { return inspect(descriptor_.number(), "", AT_EMPTY_PATH); }

}  // namespace velmor::os
