// The JSON writer. Its output is always valid UTF-8, whatever bytes a string held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::json {

enum class Style { compact, pretty };

class Writer {
 public:
  explicit Writer(Style style = Style::compact) : style_(style) {}

  void null();
  void boolean(bool value);
  void number(std::uint64_t value);
  void number(std::int64_t value);
  void number(double value);
  void string(std::string_view value);
  /// A value that is JSON text already.
  void raw(std::string_view text);

  void begin_array();
  void end_array();
  void begin_object();
  void key(std::string_view name);
  void end_object();

  /// For a value that JSON cannot hold. The first failure sticks.
  void fail(std::string_view sentence);
  Result<std::string> finish();

 private:
  void begin_value();
  void begin(char opener);
  void end(char closer);
  void break_line();

  Style style_;
  std::string text_;
  int depth_ = 0;
  bool at_first_member_ = true;
  bool after_key_ = false;
  std::optional<std::string> failure_;
};

}  // namespace velmor::json
