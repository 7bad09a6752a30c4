/*
 * Builds JSON text by appending to one string. Scalars, keys and openers pass through
 * `begin_value`, which decides from the depth and two flags whether a comma and a line break come
 * first. Callers must pair each begin with its end and follow each key with one value.
 */
#include "json/writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/text.h"

namespace velmor::json {
namespace {

void append_escaped(std::string& out, std::string_view text) {
  constexpr std::string_view meanings = "\"\\\b\f\n\r\t";
  constexpr std::string_view letters = "\"\\bfnrt";
  while (true) {
    const auto special = std::ranges::find_if(text, [](unsigned char c) { return c == '"' || c == '\\' || c < 0x20; });
    out.append(text.begin(), special);
    if (special == text.end()) return;
    const auto index = meanings.find(*special);
    out += index != meanings.npos ? std::string{'\\', letters[index]} : fmt::format("\\u{:04x}", int{*special});
    text = {special + 1, text.end()};
  }
}

}  // namespace

void Writer::null() { raw("null"); }

void Writer::boolean(bool value) { raw(value ? "true" : "false"); }

void Writer::number(std::uint64_t value) { raw(std::to_string(value)); }

void Writer::number(std::int64_t value) { raw(std::to_string(value)); }

void Writer::number(double value) {
  // JSON has no infinity or NaN; they become null, and no failure is recorded.
  if (!std::isfinite(value)) return null();
  const auto digits = fmt::format("{}", value);
  // Keeps a whole double recognisable as one: digits of "3" are written as 3.0, while 1e+20 stays
  // as it is.
  raw(digits.find_first_of(".e") == digits.npos ? digits + ".0" : digits);
}

/// Printable ASCII but the quote and the backslash: what most texts are made of, written as it stands.
constexpr auto plain_characters = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7f; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

namespace {

/// Whether every byte is a plain character, looked at eight at a time: digests and names are long enough to pay.
bool is_plain(std::string_view text) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  const auto has_zero = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // Below 0x80 no byte of these sums carries into the next: 0x60 more sets the high bit from 0x20 up, one more
    // sets it for 0x7f alone.
    const auto low = word & ~highs;
    // The XOR turns a matching byte into zero, which `has_zero` then finds.
    const auto special = (word & highs) | (~(low + 0x60 * ones) & highs) | ((low + ones) & highs) |
                         has_zero(word ^ ('"' * ones)) | has_zero(word ^ ('\\' * ones));
    if (special) return false;
  }
  return std::all_of(text.begin() + at, text.end(), [](unsigned char c) { return plain_characters[c]; });
}

}  // namespace

void Writer::string(std::string_view value) {
  if (is_plain(value)) {
    begin_value();
    text_.reserve(text_.size() + value.size() + 2);
    text_ += '"';
    text_ += value;
    text_ += '"';
    return;
  }
  // The recursion relies on the repaired text passing this check.
  if (!is_valid_utf8(value)) return string(to_valid_utf8(value));
  raw("\"");
  append_escaped(text_, value);
  text_ += '"';
}

void Writer::raw(std::string_view text) {
  begin_value();
  text_ += text;
}

void Writer::begin_array() { begin('['); }

void Writer::end_array() { end(']'); }

void Writer::begin_object() { begin('{'); }

void Writer::key(std::string_view name) {
  string(name);
  text_ += style_ == Style::pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::end_object() { end('}'); }

void Writer::fail(std::string_view sentence) {
  if (!failure_) failure_ = sentence;
}

Result<std::string> Writer::finish() {
  if (failure_) return velmor::fail(CoreError(*failure_));
  return std::move(text_);
}

void Writer::begin_value() {
  // In {"a":1,"b":2} the 1 follows its key and gets no comma, "a" is the first member and gets
  // none either, and "b" gets one.
  if (std::exchange(after_key_, false) || depth_ == 0) return;
  if (!std::exchange(at_first_member_, false)) text_ += ',';
  break_line();
}

void Writer::begin(char opener) {
  begin_value();
  text_ += opener;
  ++depth_;
  at_first_member_ = true;
}

void Writer::end(char closer) {
  --depth_;
  // An empty container stays on one line, as in []. Clearing the flag also matters to the parent,
  // whose next member now needs a comma.
  if (!std::exchange(at_first_member_, false)) break_line();
  text_ += closer;
}

void Writer::break_line() {
  if (style_ == Style::pretty) text_.append("\n").append(2 * depth_, ' ');
}

}  // namespace velmor::json
