/*
 * Makes, reads and writes UUIDs. Parsing strips the wrapping, checks each character while it
 * gathers the 32 digits, and then turns them into bytes in pairs; writing makes the plain digits
 * first and adds the hyphens to them.
 */
#include "base/uuid.h"

#include <boost/uuid/random_generator.hpp>

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"

namespace velmor {
namespace {

constexpr std::size_t plain_length = 32;
constexpr std::size_t hyphenated_length = 36;
constexpr std::array<std::size_t, 4> hyphen_positions{8, 13, 18, 23};

}  // namespace

Uuid Uuid::random() {
  Uuid id;
  std::ranges::copy(boost::uuids::random_generator()(), id.bytes.begin());
  return id;
}

Result<Uuid> Uuid::parse(std::string_view text) {
  const bool is_plain = text.size() == plain_length;
  const bool is_braced = text.starts_with('{') && text.ends_with('}');
  const auto body = is_braced ? text.substr(1, text.size() - 2) : without_prefix(text, "urn:uuid:");
  // Plain digits count only as the whole text: in braces or after "urn:uuid:" the body must be the
  // 36 characters of the hyphenated form.
  if (body.size() != (is_plain ? plain_length : hyphenated_length)) {
    return fail("UUID parsing failed: invalid length: found {}", text.size());
  }

  std::string digits;
  for (std::size_t at = 0; at < body.size(); ++at) {
    const bool wants_hyphen = !is_plain && std::ranges::count(hyphen_positions, at) > 0;
    if (wants_hyphen ? body[at] != '-' : !is_hex_digit(body[at])) {
      return fail("UUID parsing failed: invalid character at {}", at + 1);
    }
    if (!wants_hyphen) digits += body[at];
  }

  Uuid id;
  for (std::size_t at = 0; at < id.bytes.size(); ++at) {
    // The result needs no check, because the loop above let through exactly 32 hex digits, two for
    // each byte.
    std::from_chars(digits.data() + 2 * at, digits.data() + 2 * at + 2, id.bytes[at], 16);
  }
  return id;
}

std::string Uuid::text() const {
  auto text = plain_text();
  // The positions count in the finished text, so they must be used in ascending order: 13 is
  // twelve digits and the first hyphen.
  for (const auto position : hyphen_positions) text.insert(position, 1, '-');
  return text;
}

std::string Uuid::plain_text() const { return to_hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()}); }

}  // namespace velmor
