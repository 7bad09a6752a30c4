// Walking a whole tree of folders for what its files take on the disk. It has to keep up with the system's own disk
// usage tool over a hundred thousand files, so it asks for each entry once, relative to its open folder, and opens no
// file.
#pragma once

#include <cstdint>
#include <functional>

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

/// The bytes of the volume that holds `path` that an unprivileged program may still fill.
Result<std::uint64_t> available_space(const Path& path);

}  // namespace velmor::os
