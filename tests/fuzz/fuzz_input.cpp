/*
 * Creates this process's scratch folder once and empties it on request, aborting if either fails.
 */
#include "fuzz_input.h"

#include <fmt/format.h>

#include <cstdlib>
#include <random>

#include "os/environment.h"
#include "os/file.h"

namespace velmor::fuzz {

const Path& scratch_folder() {
  static const Path folder = [] {
    // The product wraps at 64 bits, which spreads the random value over all sixteen hex digits.
    auto path =
        os::temporary_folder() / fmt::format("velmor-fuzz-{:016x}", std::random_device{}() * 0x9e3779b97f4a7c15);
    if (!os::create_directories(path)) std::abort();
    return path;
  }();
  return folder;
}

void clear_scratch_folder() {
  const auto& folder = scratch_folder();
  if (!os::remove_tree(folder) || !os::create_directories(folder)) std::abort();
}

}  // namespace velmor::fuzz
