/*
 * Checks a relative name as text, joins it to its base, and then asks the file system whether a
 * link lies on the way.
 */
#include "files/managed_path.h"

#include <algorithm>

#include "base/text.h"
#include "os/file.h"

namespace velmor {

Result<Path> join_artifact_path(const Path& base, std::string_view relative) {
  TRY(check_artifact_path(relative));
  return base / relative;
}

Result<> check_artifact_path(std::string_view relative) {
  // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
  if (relative.empty() || relative.find_first_of(std::string_view(":\\\0", 3)) != relative.npos) {
    return fail("Unsafe artifact path");
  }
  const auto components = split(relative, '/');
  // Empty and "." components are refused only in front, so "a//b" passes and "/a" does not; ".."
  // is refused anywhere.
  if (components.front().empty() || components.front() == "." || std::ranges::count(components, "..") > 0) {
    return fail("Unsafe artifact path: {}", relative);
  }
  return {};
}

namespace {

Failure refuse_link(const Path& link) {
  return fail(CoreError::advising(fmt::format(
      "Symlinks are not allowed in managed paths: {}. Replace the link with what it leads to, or remove it, then try "
      "again",
      link)));
}

}  // namespace

Result<> reject_symlinked_path(const Path& path) {
  // The system stops at the first link or the first missing name, whichever comes first, so one call decides.
  const auto info = os::info_refusing_links(path);
  if (info || !info.error().is(std::errc::too_many_symbolic_link_levels)) return {};

  // Climbs from the full path towards the root, so of several links the deepest is named.
  for (auto current = path; current.has_relative_path(); current = current.parent_path()) {
    const auto entry = os::link_info(current);
    if (entry && entry->is_link()) return refuse_link(current);
  }
  // The refusal stands even if the climb finds no link, and then names the whole path.
  return refuse_link(path);
}

Result<Path> resolve_managed_path(const Path& base, std::string_view relative) {
  auto path = TRY(join_artifact_path(base, relative));
  TRY(reject_symlinked_path(path));
  return path;
}

}  // namespace velmor
