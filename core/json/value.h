// JSON of no fixed shape, such as a version profile that is merged with another. Boost.JSON holds the values and keeps
// their key order; the text still goes through our reader and writer. This header is heavy: keep it out of others.
#pragma once

#include <boost/json/value.hpp>

#include "json/json.h"

namespace velmor {

namespace json {

using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;

// These never fail, so that a path into a document is one expression: `as_text(at(at(profile, "logging"), "id"))`.

/// Null when `value` is no object or lacks the key.
const Value& at(const Value& value, std::string_view key);
/// Empty when `value` is of another kind.
const Array& elements(const Value& value);
const Object& members(const Value& value);
std::optional<std::string_view> as_text(const Value& value);
std::optional<std::uint64_t> as_unsigned(const Value& value);
std::optional<bool> as_boolean(const Value& value);
/// Empty when there is no text under the key.
inline std::string_view text_at(const Value& value, std::string_view key) {
  return as_text(at(value, key)).value_or("");
}

}  // namespace json

VELMOR_JSON_CODEC(json::Value);

/// Reads a record out of a value.
template <class T>
Result<T> from_json_value(const json::Value& value) {
  const auto text = TRY(json::write(value));
  return json::read<T>(text, json::Origin::argument);
}

}  // namespace velmor
