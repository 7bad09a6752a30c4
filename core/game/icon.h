// The small pictures of worlds and servers. They come from outside, so only one exact kind reaches the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor {

inline constexpr std::size_t max_icon_bytes = 65536;

/// None unless the bytes are a PNG of 64 by 64 pixels.
std::optional<std::string> icon_data_url(std::string_view bytes);

}  // namespace velmor
