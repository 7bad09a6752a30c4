// What the fuzz targets share: how one input of the engine becomes the several texts that a reader takes, and a
// scratch folder that each run empties again. A target must not keep state between inputs, or a crash would not
// replay from its file alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/path.h"

namespace velmor::fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Splits the input at NUL bytes into exactly `count` texts; the last takes the rest, missing ones are empty.
template <std::size_t count>
std::array<std::string_view, count> pieces(std::string_view bytes) {
  std::array<std::string_view, count> parts{};
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const auto end = bytes.find('\0');
    parts[i] = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
  }
  parts[count - 1] = bytes;
  return parts;
}

/// A folder of this process alone, made on first use in the temporary folder. The engine ends without unwinding, so
/// it stays behind; scripts/fuzz points TMPDIR at a folder of the target's own.
const Path& scratch_folder();

/// Empties the scratch folder.
void clear_scratch_folder();

}  // namespace velmor::fuzz
