// Text tools. Text is UTF-8, but much of it comes from outside, so none of these trusts it to be valid.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alphanumeric(char c) { return is_ascii_digit(c) || is_ascii_letter(c); }
constexpr bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr std::string_view without_prefix(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}
constexpr std::string_view without_suffix(std::string_view text, std::string_view suffix) {
  return text.ends_with(suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

std::string to_ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

bool is_valid_utf8(std::string_view bytes);
/// Replaces what is not UTF-8 with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);
void append_utf8(std::string& text, char32_t character);
/// Why a path whose names are not UTF-8 cannot be kept in the launcher's records, which are text: it names the path,
/// with U+FFFD for what is not text, and says what to do.
std::string non_text_path_sentence(std::string_view path);

/// Unicode lower case. Bytes that are not UTF-8 stay as they are.
std::string to_lower(std::string_view text);
/// Without Unicode white space at either end.
std::string_view trim(std::string_view text);
bool contains_white_space(std::string_view text);
bool contains_control_character(std::string_view text);

std::string_view first_characters(std::string_view text, std::size_t count);
/// At most `size` bytes, ending on a character boundary.
std::string_view first_bytes(std::string_view text, std::size_t size);

/// The pieces between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);
/// Without their "\n" or "\r\n". A last line needs no break; an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);
std::string join(std::span<const std::string> pieces, std::string_view separator);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// In double quotes, with quotes, backslashes and control characters escaped, and those that reorder, hide or break
/// the text around them: how a name from outside enters a sentence.
std::string in_quotes(std::string_view text);

/// The whole text as a decimal number that fits `Integer`.
template <std::integral Integer>
std::optional<Integer> parse_integer(std::string_view text) {
  Integer value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace velmor
