/*
 * Handles text as UTF-8 without ever assuming that it is valid. Most functions walk it through
 * `take_character`, which splits off one character, or a single byte where no valid sequence
 * starts, and so advances on any input. Each function then decides what such a byte becomes: kept,
 * replaced or merely counted. ASCII is checked first in several places, to spare the Unicode
 * lookups. Functions that return views point into the caller's text, which must outlive them.
 */
#include "base/text.h"

#include <fmt/core.h>
#include <utf8proc.h>

#include <algorithm>

namespace velmor {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

struct Character {
  /// None for a byte that starts no valid sequence.
  std::optional<char32_t> code;
  // A view into the source text and not a copy: `trim` takes its bounds from these addresses.
  std::string_view bytes;
};

/// Takes the first character off a text that is not empty.
Character take_character(std::string_view& text) {
  utf8proc_int32_t code = static_cast<unsigned char>(text.front());
  // utf8proc returns a negative size for a malformed sequence. One byte is then taken, so that a
  // valid character right after it is still found.
  const auto size =
      code < 0x80 ? 1 : utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), text.size(), &code);
  const Character character = size > 0 ? Character{code, text.substr(0, size)} : Character{{}, text.substr(0, 1)};
  text.remove_prefix(character.bytes.size());
  return character;
}

bool any_character(std::string_view text, bool (*matches)(Character)) {
  while (!text.empty()) {
    if (matches(take_character(text))) return true;
  }
  return false;
}

constexpr bool is_ascii_white_space(char32_t code) { return (code >= '\t' && code <= '\r') || code == ' '; }

bool is_white_space(Character character) {
  if (!character.code) return false;
  const char32_t code = *character.code;
  // Digests and names are ASCII, whose only separator of the three kinds is the space.
  if (code < 0x80) return is_ascii_white_space(code);
  const auto category = utf8proc_category(code);
  // U+0085, the next-line character, is a control character by category and has to be named by
  // itself.
  return code == 0x85 || category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

bool is_control(Character character) {
  return character.code && utf8proc_category(*character.code) == UTF8PROC_CATEGORY_CC;
}

/// A character that reorders the text around it, hides, or breaks a line: a name shown with it raw could pass for a
/// sentence of the launcher's own.
bool disguises_text(Character character) {
  if (!character.code) return false;
  const auto category = utf8proc_category(*character.code);
  return category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

// Leaves bytes from 0x80 up alone, so multi-byte characters come through whole.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

std::string to_ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), ascii_lower);
  return lower;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

bool is_valid_utf8(std::string_view bytes) {
  // Everything before the first byte above 0x7F is valid by itself, and that byte is where a
  // character must start, so decoding can begin there.
  const auto ascii = std::ranges::find_if(bytes, [](unsigned char byte) { return byte >= 0x80; }) - bytes.begin();
  return !any_character(bytes.substr(ascii), [](Character character) { return !character.code; });
}

std::string non_text_path_sentence(std::string_view path) {
  return fmt::format(
      "The path {} has a name that is not UTF-8 text, and the launcher's records can only hold text. Rename that "
      "folder or file with a UTF-8 name, or use a data folder whose path is UTF-8, then try again",
      to_valid_utf8(path));
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  // Each undecodable byte becomes one replacement character, so two in a row give two.
  std::string text;
  while (!bytes.empty()) append_utf8(text, take_character(bytes).code.value_or(replacement_character));
  return text;
}

void append_utf8(std::string& text, char32_t character) {
  // No UTF-8 sequence is longer than four bytes.
  utf8proc_uint8_t bytes[4];
  text.append(reinterpret_cast<const char*>(bytes), utf8proc_encode_char(character, bytes));
}

std::string to_lower(std::string_view text) {
  std::string lower;
  // Only an estimate, as the lower-case form of a character can take more or fewer bytes than the
  // original.
  lower.reserve(text.size());
  while (!text.empty()) {
    const auto character = take_character(text);
    if (character.code) {
      append_utf8(lower, utf8proc_tolower(*character.code));
    } else {
      // Kept as it is and not replaced, so that names which differ only in invalid bytes stay
      // different.
      lower += character.bytes;
    }
  }
  return lower;
}

std::string_view trim(std::string_view text) {
  // An ASCII byte is a whole character, so text that starts and ends with one that is no space keeps all it has.
  const auto is_ascii_ink = [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && !is_ascii_white_space(static_cast<unsigned char>(c));
  };
  if (!text.empty() && is_ascii_ink(text.front()) && is_ascii_ink(text.back())) return text;
  const char* first = nullptr;
  const char* end = nullptr;
  while (!text.empty()) {
    const auto character = take_character(text);
    if (is_white_space(character)) continue;
    if (!first) first = character.bytes.data();
    // The rest now starts right after this character. The last assignment thus marks the end of
    // the last one that is no space, while spaces in between stay in.
    end = text.data();
  }
  // If nothing but white space was found, `text` has been used up and is the empty view to return.
  return first ? std::string_view(first, end) : text;
}

bool contains_white_space(std::string_view text) { return any_character(text, is_white_space); }

bool contains_control_character(std::string_view text) { return any_character(text, is_control); }

// An invalid byte counts as one character, and a text shorter than `count` comes back whole.
std::string_view first_characters(std::string_view text, std::size_t count) {
  auto rest = text;
  for (; count > 0 && !rest.empty(); --count) take_character(rest);
  return text.substr(0, text.size() - rest.size());
}

std::string_view first_bytes(std::string_view text, std::size_t size) {
  // UTF-8 continuation bytes have the form 10xxxxxx. If the first byte left out is one, the cut
  // would split a character, so it moves back to that character's start: cutting a two-byte "é" at
  // 1 gives an empty text.
  const auto continues_character = [&] { return (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80; };
  while (size > 0 && size < text.size() && continues_character()) --size;
  return text.substr(0, size);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (auto end = text.find(separator); end != text.npos; end = text.find(separator)) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // The rest after the last separator is a piece even when empty: "a,,b" gives three pieces, and
  // an empty text gives one. `split_lines` relies on there being a last piece.
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  auto lines = split(text, '\n');
  // A final line break ends a line and starts no new one: "a\n" is one line, "a\n\n" is two, and
  // an empty text has none.
  if (lines.back().empty()) lines.pop_back();
  for (auto& line : lines) line = without_suffix(line, "\r");
  return lines;
}

std::string join(std::span<const std::string> pieces, std::string_view separator) {
  std::string text;
  for (const auto& piece : pieces) {
    // Compares addresses, not contents, so a later piece equal to the first still gets its
    // separator.
    if (&piece != pieces.data()) text += separator;
    text += piece;
  }
  return text;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string replaced;
  // An empty `from` would match at the front forever, so it replaces nothing. The search continues
  // behind each match and never enters the replacement: "aa" to "a" turns "aaa" into "aa".
  for (auto at = text.find(from); !from.empty() && at != text.npos; at = text.find(from)) {
    replaced.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return replaced.append(text);
}

std::string in_quotes(std::string_view text) {
  std::string quoted = "\"";
  while (!text.empty()) {
    const auto character = take_character(text);
    switch (const auto code = character.code.value_or(replacement_character)) {
      case '"': quoted += "\\\""; break;
      // Without this, a backslash followed by "n" in the text would look the same as an escaped
      // line break.
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (is_control(character) || disguises_text(character)) {
          quoted += fmt::format("\\u{{{:x}}}", std::uint32_t{code});
        } else {
          append_utf8(quoted, code);
        }
    }
  }
  return quoted + '"';
}

}  // namespace velmor
