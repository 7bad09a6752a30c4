/*
 * Reads a file after refusing symlinks in its path, and keeps a missing file apart from one that
 * cannot be read.
 */
#include "files/json_file.h"

namespace velmor {

Result<std::optional<std::string>> read_managed_file(const Path& path) {
  TRY(reject_symlinked_path(path));
  auto bytes = os::read_file(path);
  if (bytes) return std::optional(std::move(*bytes));
  if (bytes.error().is_not_found()) return std::optional<std::string>();
  return fail(bytes.error().wrapped_in(fmt::format("Could not read {}", path)));
}

}  // namespace velmor
