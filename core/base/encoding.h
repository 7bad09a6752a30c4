// Bytes as text. Byte strings are `std::string` throughout the core.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor {

/// Lower case.
std::string to_hex(std::string_view bytes);
/// Whether the text is exactly `digits` hexadecimal digits, in either case.
bool is_hex(std::string_view text, std::size_t digits);

/// The standard alphabet, padded.
std::string to_base64(std::string_view bytes);
std::optional<std::string> from_base64(std::string_view text);

/// The URL-safe alphabet, without padding.
std::string to_base64_url(std::string_view bytes);
std::optional<std::string> from_base64_url(std::string_view text);

}  // namespace velmor
