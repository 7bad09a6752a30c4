#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/workers.h"
#include "os/file.h"
#include "os/system_call.h"

namespace velmor::os {
namespace {

Result<FileType> type_of(const dirent& entry, const Path& folder) {
  switch (entry.d_type) {
    case DT_REG: return FileType::file;
    case DT_DIR: return FileType::directory;
    case DT_LNK: return FileType::link;
    case DT_UNKNOWN: return TRY(link_info(folder / entry.d_name)).type;
    default: return FileType::other;
  }
}

Result<> unless_gone(Result<> removal) { return !removal && removal.error().is_not_found() ? Result<>() : removal; }

Result<> remove_folder(const Path& path, std::uint64_t mount) {
  const auto info = TRY(link_info(path));
  if (!info.is_directory()) return remove_file(path);
  if (info.mount != mount) return fail("Refusing to delete through the mount point {}", path);
  if ((info.permissions & S_IRWXU) != S_IRWXU) chmod(path.c_str(), info.permissions | S_IRWXU);

  for (const auto& entry : TRY(list_directory(path))) {
    const auto child = path / entry.name;
    TRY(unless_gone(entry.type == FileType::directory ? remove_folder(child, mount) : remove_file(child)));
  }
  return remove_empty_directory(path);
}

}  // namespace

Result<std::vector<DirectoryEntry>> list_directory(const Path& path) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.c_str()), closedir);
  if (!folder) return last_error();

  std::vector<DirectoryEntry> entries;
  TRY(read_listing(folder.get(), [&](const dirent& entry) -> Result<> {
    const auto type = TRY(type_of(entry, path));
    entries.push_back({entry.d_name, type});
    return {};
  }));
  return entries;
}

Result<std::vector<InspectedEntry>> inspect_directory(const Path& path,
                                                      const std::function<bool(std::string_view)>& wanted) {
  const int descriptor =
      uninterrupted([&] { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (descriptor < 0) return last_error();
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(fdopendir(descriptor), closedir);
  if (!folder) {
    const auto failure = last_error();
    close(descriptor);
    return failure;
  }
  std::vector<std::string> names;
  TRY(read_listing(folder.get(), [&](const dirent& entry) -> Result<> {
    if (!wanted || wanted(entry.d_name)) names.emplace_back(entry.d_name);
    return {};
  }));

  // A large folder is inspected by a few threads at once: each look-up waits on the system on its own.
  constexpr std::size_t names_per_job = 128;
  std::vector<std::optional<FileInfo>> infos(names.size());
  TRY(fan_out({4}, (names.size() + names_per_job - 1) / names_per_job, [&](std::size_t job) -> Result<> {
    for (auto index = job * names_per_job; index < std::min(names.size(), (job + 1) * names_per_job); ++index) {
      auto info = inspect_at(dirfd(folder.get()), names[index].c_str(), AT_SYMLINK_NOFOLLOW);
      if (info) {
        infos[index] = *info;
      } else if (!info.error().is_not_found()) {
        return fail(std::move(info).error());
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
  if (!realpath(path.c_str(), resolved)) return last_error();
  return Path(resolved);
}

Result<Path> read_link(const Path& path) {
  char target[PATH_MAX];
  const auto size = readlink(path.c_str(), target, sizeof target);
  if (size < 0) return last_error();
  return Path(std::string(target, size));
}

Result<> create_directory(const Path& path, std::uint32_t permissions) {
  return check(mkdir(path.c_str(), permissions));
}

Result<> create_directories(const Path& path, std::uint32_t permissions) {
  if (os::is_directory(path)) return {};
  if (path.has_parent_path() && path.has_relative_path()) TRY(os::create_directories(path.parent_path()));
  auto created = os::create_directory(path, permissions);
  // Another thread may have been faster.
  return created || os::is_directory(path) ? Result<>() : created;
}

Result<> create_hard_link(const Path& existing, const Path& link) {
  return check(::link(existing.c_str(), link.c_str()));
}

Result<> create_symbolic_link(const Path& target, const Path& link) {
  return check(symlink(target.c_str(), link.c_str()));
}

Result<> rename(const Path& from, const Path& to) { return check(::rename(from.c_str(), to.c_str())); }

Result<> rename_without_replacing(const Path& from, const Path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  if (TRY(find_entry(to))) return fail(CoreError::from_system(EEXIST));
  return os::rename(from, to);
}

Result<> remove_file(const Path& path) { return check(unlink(path.c_str())); }

Result<> remove_empty_directory(const Path& path) { return check(rmdir(path.c_str())); }

Result<> remove_tree(const Path& path) {
  if (!TRY(find_entry(path))) return {};
  // Measured against the parent, so that `path` itself may not be a mount point either.
  const auto parent = TRY(file_info(path.has_parent_path() ? path.parent_path() : "."));
  return unless_gone(remove_folder(path, parent.mount));
}

}  // namespace velmor::os
