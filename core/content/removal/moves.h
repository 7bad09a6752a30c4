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
};

/// No move replaces a file. The failure says whether everything could be put back, and names what could not.
Result<> commit_content_moves(const std::vector<ContentMove>& moves, const std::function<Result<>()>& write_record);

}  // namespace velmor
