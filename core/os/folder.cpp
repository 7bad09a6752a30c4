#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>

#include "base/workers.h"
#include "os/file.h"
#include "os/system_call.h"
#include "os/tree_walk.h"

namespace velmor::os {
namespace {

/// The type that a listing gave, or for a file system that gives none, the type of the entry itself.
Result<FileType> type_of(const dirent& entry, int folder, const Path& path) {
  switch (entry.d_type) {
    case DT_REG: return FileType::file;
    case DT_DIR: return FileType::directory;
    case DT_LNK: return FileType::link;
    case DT_UNKNOWN: {
      const auto info = inspect_at(folder, entry.d_name, AT_SYMLINK_NOFOLLOW);
      if (!info) return told_on(info.error(), "Could not inspect {}", path / entry.d_name);
      return info->type;
    }
    default: return FileType::other;
  }
}

Result<> unless_gone(Result<> removal) { return !removal && removal.error().is_not_found() ? Result<>() : removal; }

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

constexpr auto reading = "Could not read the folder {}";

/// Takes over `descriptor`, the open folder `path`, to read its entries; it is closed on every path.
Result<Listing> listing_of(int descriptor, const Path& path) {
  Listing listing(fdopendir(descriptor), closedir);
  if (listing) return listing;
  const auto failure = last_error_on(reading, path);
  close(descriptor);
  return failure;
}

/// A listing of the open folder `folder` of its own, so that its position is not the folder's.
Result<Listing> listing_of_open(int folder, const Path& path) {
  const int descriptor = uninterrupted([&] { return openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return last_error_on(reading, path);
  return listing_of(descriptor, path);
}

Result<std::vector<DirectoryEntry>> list_open(DIR* listing, const Path& path) {
  std::vector<DirectoryEntry> entries;
  auto read = read_listing(listing, [&](const dirent& entry) -> Result<> {
    const auto type = TRY(type_of(entry, dirfd(listing), path));
    entries.push_back({entry.d_name, type});
    return {};
  });
  if (!read) return told_on(read.error(), reading, path);
  return entries;
}

/// A folder emptied by a removal, and its depth: the folders go once their own entries are gone, deepest first.
using Emptied = std::pair<std::size_t, Path>;

/// Removes the files of one folder as it reads it, and gives the folders inside it, which it makes removable.
Result<std::vector<std::string>> empty_folder(const SharedFolder& visited, std::uint64_t mount,
                                              std::vector<Emptied>& emptied) {
  const auto& path = visited.path;
  if (!visited.folder) {
    const auto& error = visited.folder.error();
    if (error.is_not_found()) return std::vector<std::string>();
    // Replaced by a file or a link since its parent was read.
    if (error.is(std::errc::not_a_directory) || error.is(std::errc::too_many_symbolic_link_levels)) {
      TRY(unless_gone(remove_file(path)));
      return std::vector<std::string>();
    }
    return fail(error);
  }
  const auto& open = *visited.folder;
  // A listing of its own descriptor: the open folder stays the parent of the folders inside it.
  const auto listing = TRY(listing_of_open(open.number(), path));
  const int folder = open.number();
  std::vector<std::string> inner;
  TRY(read_listing(listing.get(), [&](const dirent& entry) -> Result<> {
    if (entry.d_type == DT_DIR || entry.d_type == DT_UNKNOWN) {
      auto inspected = inspect_at(folder, entry.d_name, AT_SYMLINK_NOFOLLOW);
      if (!inspected && inspected.error().is_not_found()) return {};
      if (!inspected) return told_on(inspected.error(), "Could not inspect {}", path / entry.d_name);
      const auto info = *inspected;
      if (info.is_directory()) {
        if (info.mount != mount) return fail("Refusing to delete through the mount point {}", path / entry.d_name);
        if ((info.permissions & S_IRWXU) != S_IRWXU) fchmodat(folder, entry.d_name, info.permissions | S_IRWXU, 0);
        inner.emplace_back(entry.d_name);
        return {};
      }
    }
    if (unlinkat(folder, entry.d_name, 0) == 0 || errno == ENOENT) return {};
    return last_error_on("Could not delete {}", path / entry.d_name);
  }));
  emptied.emplace_back(visited.place.size(), path);
  return inner;
}

Result<> remove_folder(const Path& path, std::uint64_t mount) {
  const auto info = TRY(link_info(path));
  if (!info.is_directory()) return remove_file(path);
  if (info.mount != mount) return fail("Refusing to delete through the mount point {}", path);
  if ((info.permissions & S_IRWXU) != S_IRWXU) chmod(path.c_str(), info.permissions | S_IRWXU);

  // The folders are emptied by a worker for each core; each folder is met before those inside it, so they go from the
  // deepest up.
  const auto workers = one_per_core();
  std::vector<std::vector<Emptied>> emptied(workers.count);
  TRY(walk_folders_shared(
      path, workers, [&](const SharedFolder& folder) { return empty_folder(folder, mount, emptied[folder.worker]); }));
  std::vector<Emptied> folders;
  for (auto& part : emptied) std::ranges::move(part, std::back_inserter(folders));
  std::ranges::stable_sort(folders, std::greater(), &Emptied::first);
  for (const auto& [_, folder] : folders) TRY(unless_gone(remove_empty_directory(folder)));
  return {};
}

}  // namespace

Result<std::vector<DirectoryEntry>> list_directory(const Path& path) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.c_str()), closedir);
  if (!folder) return last_error_on(reading, path);
  return list_open(folder.get(), path);
}

Result<OpenFolder> OpenFolder::open(const Path& path) {
  const int descriptor =
      uninterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (descriptor < 0) return last_error_on("Could not open the folder {}", path);
  return OpenFolder(Descriptor(descriptor), path);
}

Result<OpenFolder> OpenFolder::open_refusing_links(const Path& path) {
  open_how how{.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC, .resolve = RESOLVE_NO_SYMLINKS};
  const int descriptor =
      uninterrupted([&] { return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)); });
  if (descriptor >= 0) return OpenFolder(Descriptor(descriptor), path);
  if (errno != ENOSYS && errno != EPERM) return last_error_on("Could not open the folder {}", path);
  // For kernels and sandboxes without openat2: a walk that looks at each ancestor, then a folder that is no link.
  TRY(info_refusing_links(path));
  return open(path);
}

Result<std::vector<DirectoryEntry>> OpenFolder::list() const {
  const auto folder = TRY(listing_of_open(descriptor_.number(), path_));
  return list_open(folder.get(), path_);
}

Result<OpenFolder> OpenFolder::open_inner(const std::string& name) const {
  const int descriptor = uninterrupted(
      [&] { return openat(descriptor_.number(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  auto path = path_ / name;
  if (descriptor < 0) return last_error_on("Could not open the folder {}", path);
  return OpenFolder(Descriptor(descriptor), std::move(path));
}

Result<FileInfo> OpenFolder::inspect(const std::string& name) const { return inspect(name.c_str()); }

Result<FileInfo> OpenFolder::inspect(const char* name) const {
  auto info = inspect_at(descriptor_.number(), name, AT_SYMLINK_NOFOLLOW);
  if (info) return info;
  const auto path = path_ / name;
  return told_on(info.error(), "Could not inspect {}", path);
}

Result<> OpenFolder::remove_file(const std::string& name) const {
  if (unlinkat(descriptor_.number(), name.c_str(), 0) == 0) return {};
  return last_error_on("Could not remove {}", path_ / name);
}

Result<> OpenFolder::link_into(const std::string& name, const OpenFolder& to, const std::string& as) const {
  if (linkat(descriptor_.number(), name.c_str(), to.descriptor_.number(), as.c_str(), 0) == 0) return {};
  return last_error_on("Could not link {} as {}", path_ / name, to.path_ / as);
}

Result<std::vector<InspectedEntry>> inspect_directory(const Path& path,
                                                      const std::function<bool(std::string_view)>& wanted) {
  return TRY(OpenFolder::open(path)).inspect_entries(wanted);
}

Result<std::vector<InspectedEntry>> OpenFolder::inspect_entries(
    const std::function<bool(std::string_view)>& wanted) const {
  const auto folder = TRY(listing_of_open(descriptor_.number(), path_));
  std::vector<std::string> names;
  const auto read = read_listing(folder.get(), [&](const dirent& entry) -> Result<> {
    if (!wanted || wanted(entry.d_name)) names.emplace_back(entry.d_name);
    return {};
  });
  if (!read) return told_on(read.error(), reading, path_);

  // A large folder is inspected by a few threads at once: each look-up waits on the system on its own.
  constexpr std::size_t names_per_job = 128;
  std::vector<std::optional<FileInfo>> infos(names.size());
  TRY(fan_out({4}, (names.size() + names_per_job - 1) / names_per_job, [&](std::size_t job) -> Result<> {
    for (auto index = job * names_per_job; index < std::min(names.size(), (job + 1) * names_per_job); ++index) {
      auto info = inspect_at(descriptor_.number(), names[index].c_str(), AT_SYMLINK_NOFOLLOW);
      if (info) {
        infos[index] = *info;
      } else if (!info.error().is_not_found()) {
        const auto path = path_ / names[index];
        return told_on(info.error(), "Could not inspect {}", path);
      }
    }
    return {};
  }));

  std::vector<InspectedEntry> entries;
  entries.reserve(names.size());
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (infos[index]) entries.push_back({std::move(names[index]), *infos[index]});
  }
  return entries;
}

Result<Path> canonical(const Path& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return last_error_on("Could not find the folders of the path {}", path);
  return Path(resolved);
}

Result<Path> read_link(const Path& path) {
  char target[PATH_MAX];
  const auto size = readlink(path.c_str(), target, sizeof target);
  if (size < 0) return last_error_on("Could not read the link {}", path);
  return Path(std::string(target, size));
}

Result<> create_directory(const Path& path, std::uint32_t permissions) {
  return check_on(mkdir(path.c_str(), permissions), "Could not create the folder {}", path);
}

Result<> create_directories(const Path& path, std::uint32_t permissions) {
  if (os::is_directory(path)) return {};
  if (path.has_parent_path() && path.has_relative_path()) TRY(os::create_directories(path.parent_path()));
  auto created = os::create_directory(path, permissions);
  // Another thread may have been faster.
  if (created || os::is_directory(path)) return {};
  // What stands there is no folder, as when it stands on the way to one.
  if (!created.error().is(std::errc::file_exists)) return created;
  return error_on(ENOTDIR, "Could not create the folder {}", path);
}

Result<> create_hard_link(const Path& existing, const Path& link) {
  return check_on(::link(existing.c_str(), link.c_str()), "Could not link {} as {}", existing, link);
}

Result<> create_symbolic_link(const Path& target, const Path& link) {
  return check_on(symlink(target.c_str(), link.c_str()), "Could not create the link {}", link);
}

constexpr auto moving = "Could not move {} to {}";

Result<> rename(const Path& from, const Path& to) {
  return check_on(::rename(from.c_str(), to.c_str()), moving, from, to);
}

Result<> rename_without_replacing(const Path& from, const Path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return last_error_on(moving, from, to);
  if (TRY(find_entry(to))) return error_on(EEXIST, moving, from, to);
  return os::rename(from, to);
}

Result<> remove_file(const Path& path) { return check_on(unlink(path.c_str()), "Could not remove {}", path); }

Result<> remove_empty_directory(const Path& path) {
  return check_on(rmdir(path.c_str()), "Could not remove the folder {}", path);
}

Result<> remove_tree(const Path& path) {
  if (!TRY(find_entry(path))) return {};
  // Measured against the parent, so that `path` itself may not be a mount point either.
  const auto parent = TRY(file_info(path.has_parent_path() ? path.parent_path() : "."));
  return unless_gone(remove_folder(path, parent.mount));
}

}  // namespace velmor::os
