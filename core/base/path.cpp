/*
 * Compares whole components, so "/a/bc" is not within "/a/b"; nothing resolves ".." or links
 * first.
 */
#include "base/path.h"

namespace velmor {

bool is_within(const Path& path, const Path& folder) {
  auto component = path.begin();
  for (const auto& expected : folder) {
    if (expected.empty()) break;  // a trailing separator
    if (component == path.end() || *component++ != expected) return false;
  }
  return true;
}

}  // namespace velmor
