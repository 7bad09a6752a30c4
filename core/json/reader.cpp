/*
 * Walks once through a JSON text and hands out its values on request, without building a tree.
 * Callers look ahead with `peek`, take single values with the `read_` methods, and go through
 * containers by entering them and asking for the next element or key until there is none. All of
 * this moves one position forward and shares one failure: once it is set, `peek_character` reports
 * no further character, which turns every later request into an empty result and ends the loops.
 * `finish` must come last, as it alone refuses leftover text and turns the failure into a result.
 */
#include "json/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/text.h"

namespace velmor::json {
namespace {

// The 129th open container is refused. `skip_value` calls itself for each level, so this also
// bounds the stack that a text like `[[[[…` can use.
constexpr int max_depth = 128;

std::string describe(Number number) {
  if (const auto* real = std::get_if<double>(&number)) {
    // fmt prints 2048.0 as `2048`, which would read like an integer, so `.0` is added. From 1e16
    // on it prints an exponent, as in `1e+16`, and needs no such mark.
    const bool looks_whole = *real == std::trunc(*real) && std::abs(*real) < 1e16;
    return fmt::format("floating point `{}{}`", *real, looks_whole ? ".0" : "");
  }
  return std::visit([](auto integer) { return fmt::format("integer `{}`", integer); }, number);
}

constexpr bool is_leading_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_trailing_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// Skips white space, but leaves the value itself. The first character alone decides, so `nul!`
// counts as a null here and fails only when the word is read.
Kind Reader::peek() {
  const auto next = peek_character();
  if (!next) {
    fail("EOF while parsing a value");
    return Kind::invalid;
  }
  switch (*next) {
    case 'n': return Kind::null;
    case 't':
    case 'f': return Kind::boolean;
    case '"': return Kind::string;
    case '[': return Kind::array;
    case '{': return Kind::object;
    default:
      if (*next == '-' || is_ascii_digit(*next)) return Kind::number;
      fail_at_next("expected value");
      return Kind::invalid;
  }
}

bool Reader::skip_null() {
  // False may also mean that the reader has failed; callers then go on to `fail_type`, which keeps
  // the first sentence.
  if (peek() != Kind::null) return false;
  expect_word("null");
  return true;
}

bool Reader::read_boolean() {
  if (!expect(Kind::boolean, "a boolean")) return false;
  const bool value = text_[position_] == 't';
  expect_word(value ? "true" : "false");
  return value;
}

Number Reader::read_number(std::string_view expected) {
  if (!expect(Kind::number, expected)) return {};
  const auto start = position_;
  skip_one_of("-");
  // A leading zero must stand alone. For `01` the zero is taken, `skip_digits` then finds the 1,
  // and the number is invalid.
  bool is_valid = skip_one_of("0") ? !skip_digits() : skip_digits();
  const auto integer_end = position_;
  if (is_valid && skip_one_of(".")) is_valid = skip_digits();
  if (is_valid && skip_one_of("eE")) {
    skip_one_of("+-");
    is_valid = skip_digits();
  }
  if (!is_valid) {
    fail_at_next("invalid number");
    return {};
  }

  const auto token = text_.substr(start, position_ - start);
  // Nothing follows the integer digits, so the number has neither fraction nor exponent and is
  // first tried as an exact integer. `2.0` goes straight to double.
  if (position_ == integer_end) {
    if (const auto integer = parse_integer<std::uint64_t>(token)) return *integer;
    // The test for less than zero lets `-0` fall through to double, which can keep its sign.
    if (const auto integer = parse_integer<std::int64_t>(token); integer && *integer < 0) return *integer;
  }
  double real = 0;
  const bool fits = std::from_chars(token.begin(), token.end(), real).ec == std::errc{};
  // `from_chars` reports numbers too large and too small alike and leaves `real` at 0. So `1e-999`
  // is accepted as 0, while `1e999` fails.
  const bool is_merely_tiny = token.contains("e-") || token.contains("E-");
  if (!fits && !is_merely_tiny && !passing_) fail("number out of range");
  return real;
}

std::uint64_t Reader::read_integer(std::string_view expected, std::int64_t lowest, std::uint64_t highest) {
  const auto number = read_number(expected);
  // After a failed read the number is an unsigned 0, which passes here, so no second failure is
  // attempted.
  if (const auto* positive = std::get_if<std::uint64_t>(&number); positive && *positive <= highest) return *positive;
  if (const auto* negative = std::get_if<std::int64_t>(&number); negative && *negative >= lowest) return *negative;
  // A floating point number is of the wrong type even when whole, while an integer outside the
  // range is a wrong value: for u32, `2048.0` gives the first and `4294967296` the second.
  const auto fault = std::holds_alternative<double>(number) ? "type" : "value";
  fail(fmt::format("invalid {}: {}, expected {}", fault, describe(number), expected));
  return 0;
}

std::string_view Reader::read_string(std::string_view expected) {
  if (!expect(Kind::string, expected)) return {};
  ++position_;
  // An earlier view with escapes pointed into this buffer, so a caller that needs such a string or
  // key for longer must copy it first.
  unescaped_.clear();
  while (!failed()) {
    const auto rest = text_.substr(position_);
    // Each pass takes a run of plain bytes up to a quote, backslash or control character. The byte
    // must be unsigned, or those from 0x80 up could be negative and pass for control characters.
    // As a run ends only at an ASCII byte, a valid UTF-8 character is never split between two
    // checks.
    const auto end = std::ranges::find_if(rest, [](unsigned char c) { return c == '"' || c == '\\' || c < 0x20; });
    const std::string_view plain(rest.begin(), end);
    position_ += plain.size();
    if (!passing_ && !is_valid_utf8(plain)) {
      fail("invalid unicode code point");
    } else if (end == rest.end()) {
      fail("EOF while parsing a string");
    } else if (skip_one_of("\"")) {
      // Most strings hold no escape, and need no copy.
      return unescaped_.empty() ? plain : unescaped_.append(plain);
    } else if (skip_one_of("\\")) {
      unescaped_ += plain;
      read_escape();
    } else {
      fail_at_next("control character (\\u0000-\\u001F) found while parsing a string");
    }
  }
  return {};
}

// Called with the backslash already consumed; appends the character meant to `unescaped_`.
void Reader::read_escape() {
  constexpr std::string_view letters = "\"\\/bfnrt";
  constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
  if (position_ == text_.size()) return fail("EOF while parsing a string");
  const char letter = text_[position_++];
  if (const auto index = letters.find(letter); index != letters.npos) return unescaped_.push_back(meanings[index]);
  if (letter != 'u') return fail("invalid escape");

  auto character = read_code_unit();
  // When only the shape counts, four hex digits are enough. Each half of a surrogate pair then
  // passes as an escape of its own.
  if (passing_) return;
  if (is_leading_surrogate(character)) {
    if (!skip_one_of("\\") || !skip_one_of("u")) return fail_at_next("unexpected end of hex escape");
    const auto trailing = read_code_unit();
    if (!is_trailing_surrogate(trailing)) return fail("lone leading surrogate in hex escape");
    character = 0x10000 + ((character - 0xD800) << 10) + (trailing - 0xDC00);
  } else if (is_trailing_surrogate(character)) {
    return fail("lone leading surrogate in hex escape");
  }
  append_utf8(unescaped_, character);
}

char32_t Reader::read_code_unit() {
  const auto digits = text_.substr(position_, 4);
  position_ += digits.size();
  std::uint16_t unit = 0;
  if (digits.size() < 4) fail("EOF while parsing a string");
  // Parsing must reach the last of the four digits: in `12zz` it stops after the 2. The position
  // has already moved past all four, so the failure points at the last one.
  if (std::from_chars(digits.begin(), digits.end(), unit, 16).ptr != digits.end()) fail("invalid escape");
  return unit;
}

bool Reader::enter_array(std::string_view expected) { return enter(Kind::array, expected); }

bool Reader::next_element() { return next_member(']', "a list"); }

bool Reader::enter_object(std::string_view expected) { return enter(Kind::object, expected); }

std::optional<std::string_view> Reader::next_key() {
  if (!next_member('}', "an object")) return std::nullopt;
  // From here on, each step runs without asking whether the one before failed, since a later
  // `fail` changes nothing and the return checks once.
  if (peek_character() != '"') fail_at_next("key must be a string");
  const auto key = read_string("field identifier");
  if (!peek_character()) fail("EOF while parsing an object");
  if (!skip_one_of(":")) fail_at_next("expected `:`");
  return failed() ? std::nullopt : std::optional(key);
}

std::string_view Reader::skip_value() {
  const auto kind = peek();
  // Taken after `peek` has skipped white space, so the returned text begins with the value itself.
  const auto start = position_;
  switch (kind) {
    case Kind::null: skip_null(); break;
    case Kind::boolean: read_boolean(); break;
    case Kind::number: read_number({}); break;
    case Kind::string: read_string({}); break;
    case Kind::array:
      // The result of entering can be ignored: if it failed, `next_element` returns false at once.
      for (enter_array({}); next_element();) skip_value();
      break;
    case Kind::object:
      for (enter_object({}); next_key();) skip_value();
      break;
    case Kind::invalid: break;
  }
  return text_.substr(start, position_ - start);
}

std::string_view Reader::pass_value() {
  const bool was_passing = std::exchange(passing_, true);
  const auto text = skip_value();
  // Restores the former mode instead of clearing it, so that a call made while passing does not
  // end the outer one's leniency.
  passing_ = was_passing;
  return text;
}

void Reader::fail(std::string_view sentence) {
  if (failed()) return;
  failure_ = sentence;
  if (origin_ == Origin::argument) return;

  const auto read = text_.substr(0, position_);
  const auto line_start = read.rfind('\n') + 1;  // npos + 1 is 0
  *failure_ += fmt::format(" at line {} column {}", std::ranges::count(read, '\n') + 1, read.size() - line_start);
}

// A scalar is consumed to describe it, so the position lies behind it; if it is malformed, its own
// syntax failure wins. Of an array or object only the opening bracket is counted.
void Reader::fail_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
    case Kind::null: found = skip_value(); break;
    case Kind::boolean: found = fmt::format("boolean `{}`", read_boolean()); break;
    case Kind::number: found = describe(read_number(expected)); break;
    case Kind::string: found = "string " + in_quotes(read_string(expected)); break;
    case Kind::array: return fail_at_next(fmt::format("invalid type: sequence, expected {}", expected));
    case Kind::object: return fail_at_next(fmt::format("invalid type: map, expected {}", expected));
    case Kind::invalid: return;
  }
  fail(fmt::format("invalid type: {}, expected {}", found, expected));
}

void Reader::fail_as(const Reader& scout) {
  if (!failed()) failure_ = scout.failure_;
}

void Reader::fail_at_next(std::string_view sentence) {
  // Counts the offending character as read. At the end of the text there is none, and the position
  // stays.
  if (!failed() && position_ < text_.size()) ++position_;
  fail(sentence);
}

Result<> Reader::finish() {
  if (peek_character()) fail_at_next("trailing characters");
  if (failure_) return velmor::fail(CoreError(*failure_));
  return {};
}

std::optional<char> Reader::peek_character() {
  if (failed()) return std::nullopt;
  for (; position_ < text_.size(); ++position_) {
    const char next = text_[position_];
    if (next != ' ' && next != '\n' && next != '\t' && next != '\r') return next;
  }
  return std::nullopt;
}

bool Reader::expect(Kind kind, std::string_view expected) {
  if (peek() != kind) fail_type(expected);
  return !failed();
}

// Stops at the word's last letter and does not look further, so the `x` in `nullx` is left for
// whoever reads on to refuse.
void Reader::expect_word(std::string_view word) {
  for (const char letter : word) {
    if (position_ == text_.size()) return fail("EOF while parsing a value");
    if (text_[position_++] != letter) return fail("expected ident");
  }
}

bool Reader::enter(Kind kind, std::string_view expected) {
  if (!expect(kind, expected)) return false;
  ++position_;
  // One flag serves all levels, because `next_member` clears it before an inner container can be
  // entered. Back in the outer one it is false, and a comma is required.
  at_first_member_ = true;
  if (++depth_ > max_depth) fail("recursion limit exceeded");
  return !failed();
}

bool Reader::next_member(char closer, std::string_view container) {
  const bool is_first = std::exchange(at_first_member_, false);
  const auto next = peek_character();
  if (!next) {
    fail(fmt::format("EOF while parsing {}", container));
  } else if (next == closer) {
    ++position_;
    --depth_;
    return false;
  } else if (!is_first) {
    // The comma comes first, then the check for a closer behind it, which tells `[1 2]` from
    // `[1,]`.
    if (!skip_one_of(",")) fail_at_next(fmt::format("expected `,` or `{}`", closer));
    if (!peek_character()) fail("EOF while parsing a value");
    if (peek_character() == closer) fail_at_next("trailing comma");
  }
  return !failed();
}

bool Reader::skip_one_of(std::string_view characters) {
  if (position_ == text_.size() || std::ranges::find(characters, text_[position_]) == characters.end()) return false;
  ++position_;
  return true;
}

bool Reader::skip_digits() {
  const auto start = position_;
  while (position_ < text_.size() && is_ascii_digit(text_[position_])) ++position_;
  return position_ > start;
}

}  // namespace velmor::json
