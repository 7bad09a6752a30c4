/*
 * Maps JSON to records and unions through tables of fields and variants, so that one set of
 * functions serves all types and reaches their members through untyped pointers. A record is read
 * from an object by key or from an array by position. A union with an inner tag takes two steps:
 * `peek_variant` finds the alternative on a copy of the reader, and `read_variant` then reads the
 * value from the same place. Failures stay in the Reader, and functions that return an index give
 * 0 after one, so callers can carry on to the end unchecked.
 */
#include "json/record.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <vector>

#include "base/text.h"

namespace velmor::json {
namespace {

/// "expected `a`", "expected `a` or `b`", "expected one of `a`, `b`, `c`".
template <class Items>
std::string expectation(const Items& items, auto name_of, std::string_view plural) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(fmt::format("`{}`", std::invoke(name_of, item)));
  if (names.empty()) return fmt::format("there are no {}", plural);
  return "expected " + (names.size() <= 2 ? join(names, " or ") : "one of " + join(names, ", "));
}

template <class Variants>
std::size_t index_of_variant(Reader& in, std::string_view word, const Variants& variants, auto word_of) {
  const auto found = std::ranges::find(variants, word, word_of);
  if (found != variants.end()) return found - variants.begin();
  in.fail(fmt::format("unknown variant `{}`, {}", word, expectation(variants, word_of, "variants")));
  return 0;
}

void fail_single_key(Reader& in) {
  in.fail(in.origin() == Origin::argument ? "invalid value: map, expected map with a single key" : "expected value");
}

void read_field(Reader& in, const Field& field, void* target) {
  // A null that the field accepts is consumed and the target keeps the value it had.
  if (!field.accepts_null || !in.skip_null()) field.read(in, target);
}

/// The members of an object that was entered. `tag` is a key that has been read already.
void read_members(Reader& in, RecordView record, void* target, std::optional<std::string_view> tag = {}) {
  // One bit for each field by its place in the table, which limits a record to 64 fields.
  std::bitset<64> seen;
  while (const auto key = in.next_key()) {
    const auto field = std::ranges::find_if(
        record.fields, [&](const Field& field) { return field.key == key || (!key->empty() && field.alias == key); });
    const auto index = field - record.fields.begin();
    if (field == record.fields.end()) {
      // The tag of a union is no field of the variant's record, so it is let through here and its
      // value skipped.
      if (record.is_closed && key != tag) {
        in.fail(fmt::format("unknown field `{}`, {}", *key, expectation(record.fields, &Field::key, "fields")));
      }
      in.skip_value();
    } else if (seen[index]) {
      in.fail(fmt::format("duplicate field `{}`", field->key));
    } else {
      seen[index] = true;
      read_field(in, *field, target);
    }
  }

  for (std::size_t index = 0; index < record.fields.size(); ++index) {
    const auto& field = record.fields[index];
    // A field that may be absent is not touched, so the target must already hold its default.
    // After an earlier failure this loop still runs, but cannot replace the sentence.
    if (!seen[index] && !field.has_default && !field.is_optional) in.fail(fmt::format("missing field `{}`", field.key));
  }
}

/// The rest of an array that was entered: the values of the fields, in order.
void read_elements(Reader& in, RecordView record, void* target, std::string_view description) {
  const auto size = record.fields.size();
  std::size_t count = 0;
  for (; in.next_element(); ++count) {
    if (count < size) {
      read_field(in, record.fields[count], target);
    } else if (in.origin() == Origin::document) {
      in.fail("trailing characters");
    } else {
      // Surplus elements are still counted, so that the sentence can name the full length: 4 for
      // `[1,null,[],4]` with three fields.
      in.skip_value();
    }
  }

  if (count > size) in.fail(fmt::format("invalid length {}, expected fewer elements in array", count));
  for (; count < size; ++count) {
    // Only a default excuses a missing element. Being optional does not, unlike in an object:
    // `[1]` is too short for a record whose second field is merely optional.
    if (record.fields[count].has_default) continue;
    in.fail(fmt::format(
        "invalid length {}, expected {} with {} element{}", count, description, size, size == 1 ? "" : "s"));
  }
}

/// A variant's record is named after its type, or for want of one after its word.
std::string describe_variant(const Union& type, const Union::Variant& variant) {
  return fmt::format(
      "struct variant {}::{}", type.name, variant.record.name.empty() ? variant.word : variant.record.name);
}

}  // namespace

void read_record(Reader& in, RecordView record, void* target) {
  const auto kind = in.peek();
  if (kind == Kind::object) {
    in.enter_object({});
    return read_members(in, record, target);
  }
  const auto description = fmt::format("struct {}", record.name);
  // Any other kind fails inside `enter_array`, whose sentence then names the struct.
  if (in.enter_array(description)) read_elements(in, record, target, description);
}

void write_members(Writer& out, RecordView record, const void* source) {
  for (const auto& field : record.fields) {
    // The test for omission is itself optional; a field without one is always written.
    if (field.is_omitted && field.is_omitted(source)) continue;
    out.key(field.key);
    field.write(out, source);
  }
}

void write_record(Writer& out, RecordView record, const void* source) {
  out.begin_object();
  write_members(out, record, source);
  out.end_object();
}

// A word may come as `"blue"` or as `{"blue":null}`, and both give the same index.
std::size_t read_word(Reader& in, std::span<const std::string_view> words) {
  if (in.peek() == Kind::string) return index_of_variant(in, in.read_string({}), words, std::identity{});
  const auto index = enter_keyed(in, words);
  if (!in.skip_null()) in.fail_type("unit");
  leave_keyed(in);
  return index;
}

std::size_t enter_keyed(Reader& in, std::span<const std::string_view> words) {
  // In a document, a wrong kind is reported as a syntax fault. An argument gets past this line and
  // fails in `enter_object` with a sentence about types.
  if (in.origin() == Origin::document && in.peek() != Kind::object) in.fail("expected value");
  in.enter_object("string or map");
  const auto key = in.next_key();
  if (!key) fail_single_key(in);
  // The key is looked up at once, before another read can overwrite its text. The caller must then
  // read the value and call `leave_keyed`.
  return index_of_variant(in, key.value_or(""), words, std::identity{});
}

void leave_keyed(Reader& in) {
  // Asking for another key is also what consumes the closing brace, so this is needed even when no
  // second key is expected.
  if (in.next_key()) fail_single_key(in);
}

std::size_t peek_variant(Reader& in, const Union& type) {
  // The tag may follow the fields it decides about, so the search runs on a copy and `in` stays
  // before the value. The text is thus gone through twice, and again for each union nested in
  // another.
  Reader scout = in;
  std::optional<std::size_t> index;
  const auto read_tag = [&] {
    // The search goes on to the closing brace after a hit, since only that shows a second tag.
    if (index) scout.fail(fmt::format("duplicate field `{}`", type.tag));
    index = index_of_variant(scout, scout.read_string("variant identifier"), type.variants, &Union::Variant::word);
  };

  if (scout.peek() == Kind::array) {
    if (scout.enter_array({}) && scout.next_element()) read_tag();
  } else if (scout.enter_object(fmt::format("internally tagged enum {}", type.name))) {
    while (const auto key = scout.next_key()) key == type.tag ? read_tag() : void(scout.skip_value());
  }
  if (!index) scout.fail(fmt::format("missing field `{}`", type.tag));
  // Only the failure is taken over, not the position. With it set, the later `read_variant` does
  // nothing.
  in.fail_as(scout);
  return index.value_or(0);
}

// Expects the index from `peek_variant` and the reader still in front of the same value.
void read_variant(Reader& in, const Union& type, std::size_t index, void* target) {
  const auto& variant = type.variants[index];
  if (in.peek() == Kind::object) {
    in.enter_object({});
    read_members(in, variant.record, target, type.tag);
  } else if (in.enter_array({}) && in.next_element()) {
    // The first element is the tag, already known. It does not count toward the length that
    // `read_elements` reports.
    in.skip_value();
    read_elements(in, variant.record, target, describe_variant(type, variant));
  }
}

void write_variant(Writer& out, const Union& type, std::size_t index, const void* source) {
  out.begin_object();
  out.key(type.tag);
  out.string(type.variants[index].word);
  // The fields join the tag in the same object, hence the members alone and not `write_record`,
  // which would open another.
  write_members(out, type.variants[index].record, source);
  out.end_object();
}

}  // namespace velmor::json
