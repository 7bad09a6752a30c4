// Field tables. A record lists its fields once, and reading and writing both follow from that list:
//
//   template <>
//   inline constexpr auto json::fields<WindowConfig> = json::record("WindowConfig",
//       json::field<&WindowConfig::width>("width").defaulted(),
//       json::field<&WindowConfig::height>("height").defaulted());
//
// A table is plain data that one ordinary function walks, so a new record adds almost nothing to the build.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <type_traits>

#include "json/reader.h"
#include "json/writer.h"

namespace velmor::json {

/// How a type is read and written: `static void read(Reader&, T&)` and `static void write(Writer&, const T&)`.
template <class T>
struct Codec;

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

struct Field {
  std::string_view key;
  std::string_view alias;
  void (*read)(Reader&, void* record);
  void (*write)(Writer&, const void* record);
  /// Set for a field that is not always written.
  bool (*is_omitted)(const void* record);
  bool is_optional;
  bool has_default;
  bool accepts_null;
};

/// A field that still knows its member, so that its options are checked when the table is compiled.
template <class Owner, auto member>
struct Member : Field {
  /// A missing key leaves the member at its initial value.
  constexpr Member defaulted() const {
    auto field = *this;
    field.has_default = true;
    return field;
  }
  /// So does a null.
  constexpr Member defaulted_on_null() const {
    auto field = defaulted();
    field.accepts_null = true;
    return field;
  }
  /// An absent optional is left out, not written as null.
  constexpr Member omitted_when_absent() const {
    auto field = defaulted();
    field.is_omitted = [](const void* record) { return !(static_cast<const Owner*>(record)->*member).has_value(); };
    return field;
  }
  constexpr Member never_written() const {
    auto field = *this;
    field.is_omitted = [](const void*) { return true; };
    return field;
  }
  /// A second key that is accepted when reading.
  constexpr Member also_read_as(std::string_view other_key) const {
    auto field = *this;
    field.alias = other_key;
    return field;
  }
};

template <class Owner, class Value>
Owner owner_of(Value Owner::*);
template <class Owner, class Value>
Value value_of(Value Owner::*);

/// A required key; or, for a `std::optional` member, one that may be missing or null. `Mapping` replaces the codec.
template <auto member, class Mapping = Codec<decltype(value_of(member))>>
constexpr auto field(std::string_view key) {
  using Owner = decltype(owner_of(member));
  return Member<Owner, member>{{
      .key = key,
      .read = [](Reader& in, void* record) { Mapping::read(in, static_cast<Owner*>(record)->*member); },
      .write = [](Writer& out, const void* record) { Mapping::write(out, static_cast<const Owner*>(record)->*member); },
      .is_optional = is_optional<decltype(value_of(member))>,
  }};
}

struct RecordView {
  std::string_view name;
  std::span<const Field> fields;
  bool is_closed = false;
};

template <class Owner, std::size_t size>
struct Record {
  static_assert(size <= 64, "the reader keeps one bit for each field");
  using Type = Owner;

  std::string_view name;
  std::array<Field, size> fields;
  bool is_closed = false;

  /// Unknown keys are refused, not skipped.
  constexpr Record closed() const { return {name, fields, true}; }
  constexpr operator RecordView() const { return {name, fields, is_closed}; }
};

template <class Owner, auto... members>
constexpr auto record(std::string_view name, Member<Owner, members>... fields) {
  return Record<Owner, sizeof...(members)>{name, {fields...}};
}

/// An object whose "tag" key names one of several variants, with that variant's fields beside it.
struct Union {
  struct Variant {
    std::string_view word;
    RecordView record;
  };

  std::string_view name;
  std::string_view tag;
  std::span<const Variant> variants;
};

void read_record(Reader& in, RecordView record, void* target);
void write_record(Writer& out, RecordView record, const void* source);
/// Into an object that is open already, beside other keys.
void write_members(Writer& out, RecordView record, const void* source);

/// The index of the word that comes next.
std::size_t read_word(Reader& in, std::span<const std::string_view> words);

/// Enters an object whose only key is one of `words`, and gives that word's index. Its value comes next.
std::size_t enter_keyed(Reader& in, std::span<const std::string_view> words);
void leave_keyed(Reader& in);

/// Looks ahead for the tag, which may stand anywhere, and gives the variant's index. `read_variant` then reads the
/// value.
std::size_t peek_variant(Reader& in, const Union& type);
void read_variant(Reader& in, const Union& type, std::size_t index, void* target);
void write_variant(Writer& out, const Union& type, std::size_t index, const void* source);

}  // namespace velmor::json
