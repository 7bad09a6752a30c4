// Records in files. State is reported and left alone when it cannot be read; a cache is simply started again.
#pragma once

#include "files/atomic_write.h"
#include "files/managed_path.h"
#include "json/json.h"

namespace velmor {

/// The bytes of a managed file; none when it does not exist. Only "not found" counts as that.
Result<std::optional<std::string>> read_managed_file(const Path& path);

/// None when the file does not exist. When it cannot be parsed, `invalid` (if given) stands before the reader's
/// sentence.
template <class T>
Result<std::optional<T>> read_json_file(const Path& path, std::string_view invalid = {}) {
  const auto text = TRY(read_managed_file(path));
  if (!text) return std::optional<T>();
  auto value = json::read<T>(*text);
  if (!value) return fail(invalid.empty() ? value.error() : value.error().wrapped_in(invalid));
  return std::optional<T>(std::move(*value));
}

/// The empty value when the file is missing, unreadable or damaged.
template <class T>
T read_json_cache(const Path& path) {
  auto value = read_json_file<T>(path);
  return value && *value ? std::move(**value) : T{};
}

template <class T>
Result<> write_json_file(const Path& path, const T& value, json::Style style = json::Style::pretty,
                         Durability durability = Durability::flushed) {
  TRY(reject_symlinked_path(path));
  const auto text = TRY(json::write(value, style));
  return write_file_atomically(path, text, durability);
}

/// For a file that seldom changes: one that holds this value already is left untouched.
template <class T>
Result<> update_json_file(const Path& path, const T& value, json::Style style = json::Style::pretty) {
  TRY(reject_symlinked_path(path));
  const auto text = TRY(json::write(value, style));
  return os::read_file(path) == text ? Result<>() : write_file_atomically(path, text);
}

/// The first thing read of a state file, so that another format is recognised before its contents are.
struct SchemaHeader {
  std::uint32_t schema = 0;
};

template <>
inline constexpr auto json::fields<SchemaHeader> = json::record("Header", json::field<&SchemaHeader::schema>("schema"));

/// A state file whose record begins with its `schema`; the record's initial value when there is no file.
template <class T>
Result<T> read_state_file(const Path& path, std::string_view invalid) {
  const auto text = TRY(read_managed_file(path).context("{}", invalid));
  if (!text) return T();
  const auto header = TRY(json::read<SchemaHeader>(*text).context("{}", invalid));
  if (header.schema != T().schema) {
    return fail(
        "{} needs a newer launcher (format {}); the original file has been preserved", path.filename(), header.schema);
  }
  return json::read<T>(*text).context("{}", invalid);
}

}  // namespace velmor
