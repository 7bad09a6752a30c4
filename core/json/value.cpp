/*
 * Gives lenient access to JSON values and carries them through the reader and writer. The
 * accessors answer a wrong kind or a missing key with a shared empty value or an empty optional,
 * so calls can be nested without checks between them. The codec walks the tree by recursion, one
 * call for each nested value.
 */
#include "json/value.h"

namespace velmor::json {

const Value& at(const Value& value, std::string_view key) {
  // Static because a reference is returned: a local would be gone by then. The caller cannot tell
  // a missing key from a stored null.
  static const Value null;
  const auto* member = members(value).if_contains(key);
  return member ? *member : null;
}

const Array& elements(const Value& value) {
  static const Array none;
  return value.is_array() ? value.get_array() : none;
}

const Object& members(const Value& value) {
  static const Object none;
  return value.is_object() ? value.get_object() : none;
}

std::optional<std::string_view> as_text(const Value& value) {
  return value.is_string() ? std::optional<std::string_view>(value.get_string()) : std::nullopt;
}

std::optional<std::uint64_t> as_unsigned(const Value& value) {
  if (value.is_uint64()) return value.get_uint64();
  // A signed integer counts unless it is negative: 5 held as int64 gives 5, while -1 and the
  // double 5.0 give nothing.
  if (value.is_int64() && value.get_int64() >= 0) return value.get_int64();
  return std::nullopt;
}

std::optional<bool> as_boolean(const Value& value) {
  return value.is_bool() ? std::optional(value.get_bool()) : std::nullopt;
}

void Codec<Value>::read(Reader& in, Value& value) {
  switch (in.peek()) {
    case Kind::boolean: value = in.read_boolean(); break;
    case Kind::number: std::visit([&](auto number) { value = number; }, in.read_number({})); break;
    case Kind::string: value = in.read_string({}); break;
    case Kind::array:
      value.emplace_array();
      for (in.enter_array({}); in.next_element();) read(in, value.get_array().emplace_back(nullptr));
      break;
    case Kind::object:
      value.emplace_object();
      // Indexing adds a missing key but finds an existing one, so if a key comes twice, the later
      // value replaces the earlier one in its place.
      for (in.enter_object({}); const auto key = in.next_key();) read(in, value.get_object()[*key]);
      break;
    case Kind::null:
    case Kind::invalid:
      in.skip_null();
      value = nullptr;
      break;
  }
}

void Codec<Value>::write(Writer& out, const Value& value) {
  using boost::json::kind;
  switch (value.kind()) {
    case kind::null: return out.null();
    case kind::bool_: return out.boolean(value.get_bool());
    case kind::int64: return out.number(value.get_int64());
    case kind::uint64: return out.number(value.get_uint64());
    case kind::double_: return out.number(value.get_double());
    case kind::string: return out.string(value.get_string());
    case kind::array:
      out.begin_array();
      for (const auto& element : value.get_array()) write(out, element);
      return out.end_array();
    case kind::object:
      out.begin_object();
      for (const auto& member : value.get_object()) {
        out.key(member.key());
        write(out, member.value());
      }
      return out.end_object();
  }
}

}  // namespace velmor::json
