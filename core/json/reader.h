// The strict JSON reader. It is our own because its sentences and positions reach the player, and because it must
// see duplicate keys and keep 64-bit integers exact. It builds no tree: a record pulls its values straight from the
// text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"

namespace velmor::json {

/// Where a text comes from. A command's argument is a value inside a larger text, so its failures name no position.
enum class Origin { document, argument };

enum class Kind { null, boolean, number, string, array, object, invalid };

using Number = std::variant<std::uint64_t, std::int64_t, double>;

/// The first failure sticks, and from then on every read does nothing and every loop ends. So code that reads a value
/// needs no checks of its own.
class Reader {
 public:
  explicit Reader(std::string_view text, Origin origin = Origin::document) : text_(text), origin_(origin) {}

  Origin origin() const { return origin_; }
  bool failed() const { return failure_.has_value(); }

  /// What comes next, without consuming it.
  Kind peek();

  /// Consumes a null, if that is what comes next.
  bool skip_null();
  /// `expected` is what the failure calls the wanted value. A returned view lasts until the next read.
  bool read_boolean();
  Number read_number(std::string_view expected);
  /// A negative number comes in two's complement.
  std::uint64_t read_integer(std::string_view expected, std::int64_t lowest, std::uint64_t highest);
  std::string_view read_string(std::string_view expected);

  /// `if (enter_array(…)) while (next_element()) …`, reading one value each time.
  bool enter_array(std::string_view expected);
  bool next_element();
  /// `if (enter_object(…)) while (auto key = next_key()) …`, reading one value each time.
  bool enter_object(std::string_view expected);
  std::optional<std::string_view> next_key();

  /// Checks and passes over the next value, and returns its text.
  std::string_view skip_value();
  /// The same, checking only the value's shape: it takes lone surrogates, numbers out of range and bytes that are no
  /// UTF-8, so that whoever reads the value later refuses it in their own words.
  std::string_view pass_value();

  void fail(std::string_view sentence);
  /// Fails with "invalid type: …", describing the next value.
  void fail_type(std::string_view expected);
  /// Takes over the failure of a copy that looked ahead.
  void fail_as(const Reader& scout);

  /// Requires the end of the text, and gives the outcome.
  Result<> finish();

 private:
  std::optional<char> peek_character();
  bool expect(Kind kind, std::string_view expected);
  void expect_word(std::string_view word);
  bool enter(Kind kind, std::string_view expected);
  bool next_member(char closer, std::string_view container);
  bool skip_one_of(std::string_view characters);
  bool skip_digits();
  void read_escape();
  char32_t read_code_unit();
  void fail_at_next(std::string_view sentence);

  std::string_view text_;
  Origin origin_;
  std::size_t position_ = 0;
  int depth_ = 0;
  bool at_first_member_ = false;
  bool passing_ = false;
  std::string unescaped_;
  std::optional<std::string> failure_;
};

}  // namespace velmor::json
