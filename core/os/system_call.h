// The manners of system calls, for the sources of this folder.
#pragma once

#include <cerrno>

#include "base/result.h"
#include "os/file.h"

namespace velmor::os {

inline Failure last_error() { return fail(CoreError::from_system(errno)); }

/// For a call that only says whether it worked.
inline Result<> check(int status) { return status < 0 ? last_error() : Result<>(); }

/// `statx` of `name` in the folder open as `folder`, with its flags.
Result<FileInfo> inspect_at(int folder, const char* name, int flags);

/// Repeats a call that a signal interrupted.
auto uninterrupted(auto call) {
  auto status = call();
  while (status < 0 && errno == EINTR) status = call();
  return status;
}

}  // namespace velmor::os
