// The one JSON mapping: `read` and `write` for any type with a codec. A type gets one by specializing
//   - `fields` (a record; see "json/record.h"),
//   - `words` (an enumeration: `std::array{"auto", "custom"}`, in the enumerators' order),
//   - `tagged` (a `std::variant` of records with the tag among their keys),
//   - `keyed` (a `std::variant` written as an object whose only key names the alternative), or
//   - `Codec` itself.
// Documents of no fixed shape are in "json/value.h".
#pragma once

#include <bit>
#include <concepts>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/time.h"
#include "base/uuid.h"
#include "json/record.h"

namespace velmor::json {

struct Undeclared {};

template <class T>
inline constexpr auto fields = Undeclared{};
template <class Enum>
inline constexpr auto words = Undeclared{};
/// `json::tags("Action", "type", "add", "remove")`. An empty alternative needs no field table.
template <class Variant>
inline constexpr auto tagged = Undeclared{};
/// `std::array{"live", "saved"}`.
template <class Variant>
inline constexpr auto keyed = Undeclared{};

template <class Table>
concept Declared = !std::same_as<std::remove_cv_t<Table>, Undeclared>;

template <std::size_t size>
struct Tags {
  std::string_view name;
  std::string_view tag;
  std::array<std::string_view, size> words;
};

constexpr auto tags(std::string_view name, std::string_view tag, auto... words) {
  return Tags<sizeof...(words)>{name, tag, {words...}};
}

template <class T>
void read(Reader& in, T& value) {
  Codec<T>::read(in, value);
}

template <class T>
void write(Writer& out, const T& value) {
  Codec<T>::write(out, value);
}

template <class T>
Result<T> read(std::string_view text, Origin origin = Origin::document) {
  Reader in(text, origin);
  T value{};
  read(in, value);
  TRY(in.finish());
  return value;
}

/// Fails only for a path that is not UTF-8 or a time before 1970.
template <class T>
Result<std::string> write(const T& value, Style style = Style::compact) {
  Writer out(style);
  write(out, value);
  return out.finish();
}

/// The word that stands for an enumerator.
template <class Enum>
constexpr std::string_view word_of(Enum value) {
  return words<Enum>[static_cast<std::size_t>(value)];
}

/// One value kept as its text: to pass on, or to read once its type is known.
struct Raw {
  std::string text = "null";
};

/// A byte string as an array of numbers, which is how bytes cross to and from the page.
struct Bytes {
  std::string bytes;
};
// NOLINTBEGIN(bugprone-macro-parentheses): the macros take a type, whose name cannot stand in parentheses.
/// Declares a codec whose two functions are defined in a source file.
#define VELMOR_JSON_CODEC(Type)                                        \
  template <>                                                          \
  struct json::Codec<Type> {                                           \
    static void read(::velmor::json::Reader& in, Type& value);         \
    static void write(::velmor::json::Writer& out, const Type& value); \
  }

/// Defines such a codec by the type's `fields`, which can then stay in the source file.
#define VELMOR_JSON_RECORD(T)                                                                       \
  void json::Codec<T>::read(Reader& in, T& value) { read_record(in, fields<T>, &value); }           \
  void json::Codec<T>::write(Writer& out, const T& value) { write_record(out, fields<T>, &value); } \
  static_assert(std::same_as<decltype(json::fields<T>)::Type, T>, "the table lists another record's members")
// NOLINTEND(bugprone-macro-parentheses)
}  // namespace velmor::json

namespace velmor {

VELMOR_JSON_CODEC(bool);
VELMOR_JSON_CODEC(double);
VELMOR_JSON_CODEC(std::string);
VELMOR_JSON_CODEC(std::nullptr_t);
VELMOR_JSON_CODEC(Path);
VELMOR_JSON_CODEC(Uuid);
VELMOR_JSON_CODEC(Time);
VELMOR_JSON_CODEC(json::Raw);
VELMOR_JSON_CODEC(json::Bytes);

}  // namespace velmor

#include "json/codecs.h"
