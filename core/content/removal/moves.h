// Several renames and the record of them, as one step: all of it happens, or every file is put back.
#pragma once

#include <functional>
#include <vector>

#include "base/path.h"
#include "base/result.h"

namespace velmor {

struct ContentMove {
  Path from;
  Path to;
  /// A file put back from where it was set aside, which the player knows by the name it returns to.
  bool returns = false;
};

/// What a caller writes down about its moves. Each part may be left out.
struct MoveRecord {
  /// Before the first move, so that a crash in the middle leaves a record of the moves in flight. When it fails,
  /// nothing moves.
  std::function<Result<>()> begin;
  /// Once every move is made: the moment the change has happened. When it fails, every file is put back.
  std::function<Result<>()> complete;
  /// Once every file is back after a failure. Not called when a file could not be put back, so that the record of
  /// the moves in flight stays for a later attempt.
  std::function<void()> abandon;
};

/// No move replaces a file. The failure says whether everything could be put back, and names what could not.
Result<> commit_content_moves(const std::vector<ContentMove>& moves, const MoveRecord& record);

}  // namespace velmor
