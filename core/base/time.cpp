/*
 * Turns points in time into Unix counts and RFC 3339 text, and reads such text back. Reading first
 * checks the shape, which proves that digits stand where they must, and then picks the numbers out
 * by position. Ranges are checked last, before the parts are added up.
 */
#include "base/time.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/text.h"

namespace velmor {
namespace {

using namespace std::chrono;

/// Whether `text` has the shape of `pattern`, in which "0" stands for a digit and "?" for anything.
bool has_shape(std::string_view text, std::string_view pattern) {
  return std::ranges::equal(
      text, pattern, [](char c, char shape) { return shape == '0' ? is_ascii_digit(c) : shape == '?' || c == shape; });
}

// Callers have matched the shape or padded the digits before, so the 0 for unreadable text is not
// how bad input gets rejected.
int number_at(std::string_view text, std::size_t position, std::size_t digits = 2) {
  return parse_integer<int>(text.substr(position, digits)).value_or(0);
}

/// Takes ".123" off the front.
nanoseconds take_fraction(std::string_view& text) {
  if (!text.starts_with('.')) return {};
  const auto end = std::min(text.find_first_not_of("0123456789", 1), text.size());
  auto digits = std::string(text.substr(1, end - 1));
  // Padding or cutting to nine digits makes the number count nanoseconds: ".5" becomes
  // "500000000", half a second. Nine digits also fit an `int`.
  digits.resize(9, '0');
  text.remove_prefix(end);
  return nanoseconds(number_at(digits, 0, 9));
}

std::optional<minutes> zone_offset(std::string_view zone) {
  if (zone == "Z" || zone == "z") return 0min;
  if (!has_shape(zone, "+00:00") && !has_shape(zone, "-00:00")) return std::nullopt;
  const auto offset = hours(number_at(zone, 1)) + minutes(number_at(zone, 4));
  return zone.front() == '-' ? -offset : offset;
}

}  // namespace

std::uint64_t unix_milliseconds(Time time) {
  // Clamped while still signed, since a negative count would turn into a huge unsigned one.
  return std::max(duration_cast<milliseconds>(time.time_since_epoch()), 0ms).count();
}

std::uint64_t unix_seconds(Time time) { return unix_milliseconds(time) / 1000; }

std::string to_rfc3339(Time time) {
  // Rounding down, not toward zero, keeps the clock positive before 1970: 1 ms before the epoch
  // gives 1969-12-31 and 23:59:59.999.
  const auto midnight = floor<days>(time);
  const year_month_day date(midnight);
  const hh_mm_ss clock(floor<milliseconds>(time - midnight));
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z",
                     int(date.year()),
                     unsigned(date.month()),
                     unsigned(date.day()),
                     clock.hours().count(),
                     clock.minutes().count(),
                     clock.seconds().count(),
                     clock.subseconds().count());
}

std::optional<Time> from_rfc3339(std::string_view text) {
  constexpr std::string_view pattern = "0000-00-00?00:00:00";
  // A text that is too short fails the shape, so `text[10]` is read only when it exists.
  if (!has_shape(text.substr(0, pattern.size()), pattern) || !std::string_view("Tt ").contains(text[10])) {
    return std::nullopt;
  }
  auto rest = text.substr(pattern.size());
  const auto fraction = take_fraction(rest);
  const auto offset = zone_offset(rest);

  const auto date = year(number_at(text, 0, 4)) / number_at(text, 5) / number_at(text, 8);
  const hours hour(number_at(text, 11));
  const minutes minute(number_at(text, 14));
  const seconds second(number_at(text, 17));
  // 64 bits of nanoseconds reach from about 1677 to 2262; these years keep the sum below from
  // overflowing.
  const bool fits_the_clock = date.year() >= 1700y && date.year() <= 2260y;
  if (!offset || !date.ok() || !fits_the_clock || hour > 23h || minute > 59min || second > 60s) return std::nullopt;
  // The offset is subtracted: 10:00 at +02:00 is 08:00 UTC. A leap second, 60, rolls over into the
  // next minute.
  return sys_days(date) + hour + minute + second + fraction - *offset;
}

}  // namespace velmor
