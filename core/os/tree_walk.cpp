#include "os/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "os/system_call.h"

namespace velmor::os {
namespace {

struct Walk {
  const TreeVisitor& visit;
  std::uint64_t folders = 0;

  /// Takes over `descriptor`.
  Result<> walk_folder(int descriptor, const Path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(descriptor), closedir);
    if (!listing) {
      close(descriptor);
      return last_error();
    }
    const auto number = folders++;
    std::vector<std::string> subfolders;
    TRY(read_listing(listing.get(), [&](const dirent& entry) -> Result<> {
      auto inspected = inspect_at(dirfd(listing.get()), entry.d_name, AT_SYMLINK_NOFOLLOW);
      // Gone since it was listed.
      if (!inspected && inspected.error().is_not_found()) return {};
      const auto info = TRY(std::move(inspected));
      TRY(visit(TreeEntry{folder, number, entry.d_name, info}));
      if (info.is_directory()) subfolders.emplace_back(entry.d_name);
      return {};
    }));

    // In name order, so that what is met first, and so counted once, does not hang on the file system's listing.
    std::ranges::sort(subfolders);
    for (const auto& name : subfolders) {
      const int child = uninterrupted(
          [&] { return openat(dirfd(listing.get()), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
      // Gone, or replaced by something else since it was listed.
      if (child < 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) continue;
      if (child < 0) return last_error();
      TRY(walk_folder(child, folder / name));
    }
    return {};
  }
};

}  // namespace

Result<> walk_tree(const Path& root, const TreeVisitor& visit) {
  const int descriptor =
      uninterrupted([&] { return open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (descriptor < 0) return last_error();
  return Walk{visit}.walk_folder(descriptor, root);
}

Result<std::uint64_t> available_space(const Path& path) {
  struct statvfs volume;
  TRY(check(statvfs(path.c_str(), &volume)));
  return std::uint64_t(volume.f_bavail) * volume.f_frsize;
}

}  // namespace velmor::os
