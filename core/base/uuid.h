// UUIDs: read in any standard form, written in one.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  /// Version 4.
  static Uuid random();
  /// Hyphenated, plain, braced or URN, in either case.
  static Result<Uuid> parse(std::string_view text);

  /// Hyphenated, in lower case.
  std::string text() const;
  /// The 32 digits without hyphens.
  std::string plain_text() const;

  auto operator<=>(const Uuid&) const = default;
};

}  // namespace velmor

template <>
struct fmt::formatter<velmor::Uuid> {
  constexpr auto parse(format_parse_context& context) { return context.begin(); }
  auto format(const velmor::Uuid& id, format_context& context) const {
    return fmt::format_to(context.out(), "{}", id.text());
  }
};
