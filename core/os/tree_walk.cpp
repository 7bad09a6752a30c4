#include "os/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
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
      const auto failure = last_error_on("Could not read the folder {}", folder);
      close(descriptor);
      return failure;
    }
    const auto number = folders++;
    std::vector<std::string> subfolders;
    TRY(read_listing(listing.get(), [&](const dirent& entry) -> Result<> {
      auto inspected = inspect_at(dirfd(listing.get()), entry.d_name, AT_SYMLINK_NOFOLLOW);
      // Gone since it was listed.
      if (!inspected && inspected.error().is_not_found()) return {};
      if (!inspected) return told_on(inspected.error(), "Could not inspect {}", folder / entry.d_name);
      const auto info = *inspected;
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
      if (child < 0) return last_error_on("Could not open the folder {}", folder / name);
      TRY(walk_folder(child, folder / name));
    }
    return {};
  }
};

/// A folder that waits for a worker of a shared walk. Its path is made by the worker that takes it, so that the
/// folders of a large folder do not wait for all of their paths to be made first.
struct WaitingFolder {
  /// None for the root, which is opened by its path.
  std::shared_ptr<const OpenFolder> parent;
  std::shared_ptr<const Path> parent_path;
  /// Of the root, its path.
  std::string name;
  std::vector<std::uint32_t> place;
};

/// The list of folders that the workers of one shared walk take from. The last given is taken first, so that a worker
/// mostly goes on below the folder it has just read, and few parents are held open at once.
class SharedWalk {
 public:
  explicit SharedWalk(const SharedFolderVisit& visit) : visit_(visit) {}

  void add_root(const Path& root) { waiting_.push_back({nullptr, nullptr, root.native(), {}}); }

  void work(std::size_t worker) {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return failure_ || !waiting_.empty() || busy_ == 0; });
      if (failure_ || waiting_.empty()) return;
      auto folder = std::move(waiting_.back());
      waiting_.pop_back();
      ++busy_;
      lock.unlock();
      auto visited = contain_panic([&] { return visit_folder(std::move(folder), worker); });
      lock.lock();
      --busy_;
      if (!visited && !failure_) failure_ = std::move(visited).error();
      // The last one out, or a failure, ends the wait of every other worker.
      if (failure_ || (busy_ == 0 && waiting_.empty())) changed_.notify_all();
    }
  }

  Result<> outcome() const { return failure_ ? Result<>(fail(*failure_)) : Result<>(); }

 private:
  Result<> visit_folder(WaitingFolder folder, std::size_t worker) {
    const auto path = std::make_shared<const Path>(folder.parent_path ? *folder.parent_path / folder.name
                                                                      : Path(std::move(folder.name)));
    auto opened = folder.parent ? folder.parent->open_inner(folder.name) : OpenFolder::open(*path);
    // The parent is let go as soon as its child is open.
    folder.parent.reset();
    folder.parent_path.reset();
    auto inner = TRY(visit_(SharedFolder{*path, folder.place, worker, opened}));
    if (inner.empty() || !opened) return {};
    const auto parent = std::make_shared<const OpenFolder>(std::move(*opened));
    std::vector<WaitingFolder> found;
    found.reserve(inner.size());
    // Backwards, so that the first of them is taken first.
    for (auto number = inner.size(); number-- > 0;) {
      auto place = folder.place;
      place.push_back(std::uint32_t(number));
      found.push_back({parent, path, std::move(inner[number]), std::move(place)});
    }
    const std::lock_guard lock(mutex_);
    std::ranges::move(found, std::back_inserter(waiting_));
    if (found.size() == 1) {
      changed_.notify_one();
    } else {
      changed_.notify_all();
    }
    return {};
  }

  const SharedFolderVisit& visit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WaitingFolder> waiting_;
  std::size_t busy_ = 0;
  std::optional<CoreError> failure_;
};

}  // namespace

Result<> walk_folders_shared(const Path& root, Workers workers, const SharedFolderVisit& visit) {
  SharedWalk walk(visit);
  walk.add_root(root);
  // Each job is one worker for the whole walk; a thread that starts after the walk has ended finds nothing to do.
  TRY(fan_out(workers, std::max<std::size_t>(workers.count, 1), [&](std::size_t worker) -> Result<> {
    walk.work(worker);
    return {};
  }));
  return walk.outcome();
}

Result<> walk_tree(const Path& root, const TreeVisitor& visit) {
  const int descriptor =
      uninterrupted([&] { return open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (descriptor < 0) return last_error_on("Could not open the folder {}", root);
  return Walk{visit}.walk_folder(descriptor, root);
}

Result<std::uint64_t> available_space(const Path& path) {
  struct statvfs volume;
  TRY(check_on(statvfs(path.c_str(), &volume), "Could not find the free space on the drive of {}", path));
  return std::uint64_t(volume.f_bavail) * volume.f_frsize;
}

}  // namespace velmor::os
