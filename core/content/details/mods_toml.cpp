/*
 * Finds a mod's display name, version and logo path by walking string views over the text, without
 * building a document. One step picks the stretch that declares the first mod, either a table
 * section or an inline table, and cuts it into assignments. The lookup then runs over those
 * assignments for each wanted key. The views point into the caller's text, and only the values
 * found are turned into strings of their own.
 */
#include "content/details/mods_toml.h"

#include "json/json.h"

namespace velmor {
namespace {

constexpr std::string_view mods_header = "[[mods]]";
constexpr auto npos = std::string_view::npos;

using Assignments = std::vector<std::string_view>;

/// The length, quotes included, of the string that the text starts with; none without a whole string there.
std::optional<std::size_t> quoted_length(std::string_view text) {
  if (!text.starts_with('"') && !text.starts_with('\'')) return std::nullopt;
  const char quote = text.front();
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == quote) return at + 1;
    // Skips the escaped character, so `"a\"b"` has length 6 and doesn't end at its inner quote.
    // Single-quoted strings have no escapes.
    if (quote == '"' && text[at] == '\\') ++at;
  }
  return std::nullopt;
}

/// The text after "key =", trimmed.
std::optional<std::string_view> assigned_to(std::string_view key, std::string_view assignment) {
  const auto equals = assignment.find('=');
  if (equals == npos || trim(assignment.substr(0, equals)) != key) return std::nullopt;
  return trim(assignment.substr(equals + 1));
}

/// A string that nothing but a comment follows.
std::optional<std::string> parse_string(std::string_view value) {
  // For a string opened by three quotes the length is 2, and the third quote then counts as
  // trailing text, so the result is none.
  const auto length = quoted_length(value);
  if (!length) return std::nullopt;
  const auto rest = trim(value.substr(*length));
  if (!rest.empty() && !rest.starts_with('#')) return std::nullopt;
  if (value.starts_with('\'')) return declared_text(value.substr(1, *length - 2));
  return declared_text(json::read<std::string>(value.substr(0, *length)).value_or(""));
}

std::optional<std::string> toml_string_value(const Assignments& assignments, std::string_view key) {
  for (const auto assignment : assignments) {
    const auto value = assigned_to(key, assignment);
    // An assignment with the right key but no readable string is passed over, and the search goes
    // on.
    if (auto text = value ? parse_string(*value) : std::nullopt) return text;
  }
  return std::nullopt;
}

/// The members of the inline table whose opening brace the text follows.
Assignments split_inline_table(std::string_view text) {
  Assignments members;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"' || text[at] == '\'') {
      const auto length = quoted_length(text.substr(at));
      if (!length) break;
      // Lands on the closing quote, and the loop's own step moves past it. Thus `modId="a,b",
      // version="1"}` gives two members, not three.
      at += *length - 1;
    } else if (text[at] == ',' || text[at] == '}') {
      members.push_back(text.substr(start, at - start));
      if (text[at] == '}') break;
      start = at + 1;
    }
  }
  return members;
}

/// Data packs that a catalogue wraps as mods declare themselves as `mods = [{ … }]`.
Assignments first_inline_mod(std::string_view text) {
  for (const auto line : split_lines(text)) {
    const auto value = assigned_to("mods", line);
    if (!value || !value->starts_with('[')) continue;
    // Continues in the whole text, not in the line, so the table may span several lines. The
    // subtraction needs lines that are views into `text`.
    const auto list = trim(text.substr(value->data() + 1 - text.data()));
    return list.starts_with('{') ? split_inline_table(list.substr(1)) : Assignments();
  }
  return {};
}

Assignments first_mod(std::string_view text) {
  const auto header = text.find(mods_header);
  if (header == npos) return first_inline_mod(text);
  const auto section = text.substr(header + mods_header.size());
  // Stops at the next double bracket, so that a dependency's `version` isn't taken for the mod's.
  // Without one, the section runs to the end.
  return split_lines(section.substr(0, section.find("[[")));
}

}  // namespace

ArchiveDetails scan_mods_toml(std::string_view text) {
  if (!is_valid_utf8(text)) return {};
  const auto mod = first_mod(text);
  auto logo = toml_string_value(mod, "logoFile");
  // A logo may also stand above the first mod header. Without such a header, `find` gives `npos`
  // and the whole text is searched.
  if (!logo) logo = toml_string_value(split_lines(text.substr(0, text.find(mods_header))), "logoFile");
  return {toml_string_value(mod, "displayName"), toml_string_value(mod, "version"), std::move(logo)};
}

}  // namespace velmor
