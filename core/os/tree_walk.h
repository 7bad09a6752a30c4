// Walking a whole tree of folders. A serial walk meets each folder in a fixed order; a shared walk spreads the folders
// over many workers that take whichever folder waits, at any depth, and opens each relative to its parent, so that no
// path is looked up twice and no worker waits for a depth to end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/workers.h"
#include "os/file.h"

namespace velmor::os {

struct TreeEntry {
  /// The folder that holds the entry. All entries of one folder come one after another, before its subfolders, which
  /// follow in name order.
  const Path& folder;
  /// Grows by one with every folder, so that a visitor can tell a new folder cheaply.
  std::uint64_t folder_number;
  std::string_view name;
  /// Of the entry itself: a link is not followed.
  const FileInfo& info;

  Path path() const { return folder / name; }
};

/// Called for every entry but the root; a folder is walked into after the call. Its failure ends the walk.
using TreeVisitor = std::function<Result<>(const TreeEntry&)>;

/// Follows no link. An entry that vanishes while it is walked is passed over; a missing root is a failure.
Result<> walk_tree(const Path& root, const TreeVisitor& visit);

/// A folder that a shared walk has reached.
struct SharedFolder {
  const Path& path;
  /// Where a walk of one thread would meet the folder, if folders are compared by their places as sequences: the
  /// numbers of the folders on its way down, each counted among those that its parent's visit gave. The root's is
  /// empty.
  std::span<const std::uint32_t> place;
  /// Of the workers, from 0 to their count less one: what each gathers on its own is merged once the walk is over.
  std::size_t worker;
  /// Opened relative to its parent, following no link; or why it could not be, for the visit to judge.
  const Result<OpenFolder>& folder;
};

/// Visits one folder, and gives the names of the folders inside it that the walk goes on into.
using SharedFolderVisit = std::function<Result<std::vector<std::string>>(const SharedFolder&)>;

/// Visits `root` and every folder that a visit gives, each once, on `workers` that share one list of the folders still
/// to visit. A folder is opened once a worker takes it, and its parent stays open until then. The first failure stops
/// the walk and is given; an exception fails the walk too.
Result<> walk_folders_shared(const Path& root, Workers workers, const SharedFolderVisit& visit);

/// The bytes of the volume that holds `path` that an unprivileged program may still fill.
Result<std::uint64_t> available_space(const Path& path);

}  // namespace velmor::os
