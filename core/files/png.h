// What a PNG's header says, for deciding whether a picture from outside may reach the page. Nothing is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const PngSize&) const = default;
};

/// None unless the bytes begin with the PNG signature and a whole header.
std::optional<PngSize> png_size(std::string_view bytes);

inline constexpr std::string_view png_data_url_prefix = "data:image/png;base64,";
std::string png_data_url(std::string_view bytes);

}  // namespace velmor
