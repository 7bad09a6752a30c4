// The manners of system calls, for the sources of this folder.
#pragma once

#include <dirent.h>

#include <cerrno>
#include <string_view>

#include "base/result.h"
#include "os/file.h"

namespace velmor::os {

inline Failure last_error() { return fail(CoreError::from_system(errno)); }

/// For a call that only says whether it worked.
inline Result<> check(int status) { return status < 0 ? last_error() : Result<>(); }

/// `error`, met on `paths`, told in `sentence`, which names them.
template <class... Paths>
Failure told_on(const CoreError& error, fmt::format_string<const Paths&...> sentence, const Paths&... paths) {
  return fail(error.told_of(fmt::format(sentence, paths...), {paths.native()...}));
}

/// The failure `code` of a call on `paths`, told in `sentence`, which names them.
template <class... Paths>
Failure error_on(int code, fmt::format_string<const Paths&...> sentence, const Paths&... paths) {
  return told_on(CoreError::from_system(code), sentence, paths...);
}

template <class... Paths>
Failure last_error_on(fmt::format_string<const Paths&...> sentence, const Paths&... paths) {
  const int code = errno;
  return error_on(code, sentence, paths...);
}

template <class... Paths>
Result<> check_on(int status, fmt::format_string<const Paths&...> sentence, const Paths&... paths) {
  return status < 0 ? last_error_on(sentence, paths...) : Result<>();
}

/// `statx` of `name` in the folder open as `folder`, with its flags.
Result<FileInfo> inspect_at(int folder, const char* name, int flags);

/// Repeats a call that a signal interrupted.
auto uninterrupted(auto call) {
  auto status = call();
  while (status < 0 && errno == EINTR) status = call();
  return status;
}

/// Calls `visit` for each entry of an open listing but "." and "..". `readdir` tells its end and its failure apart only
/// by `errno`, which is cleared before each read for that reason.
Result<> read_listing(DIR* listing, auto visit) {
  while (true) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    TRY(visit(*entry));
  }
  if (errno != 0) return last_error();
  return {};
}

}  // namespace velmor::os
