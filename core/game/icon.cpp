/*
 * Checks the byte count before the PNG's dimensions, then encodes what passes as a data URL.
 */
#include "game/icon.h"

#include "files/png.h"

namespace velmor {

std::optional<std::string> icon_data_url(std::string_view bytes) {
  constexpr PngSize icon_size{64, 64};
  if (bytes.size() > max_icon_bytes || png_size(bytes) != icon_size) return std::nullopt;
  return png_data_url(bytes);
}

}  // namespace velmor
