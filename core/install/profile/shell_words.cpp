/*
 * Splits a line into words by moving one view forward: `split_shell_words` skips what lies between
 * words, and `take_word` consumes a word and leaves the blank after it.
 */
#include "install/profile/shell_words.h"

#include <algorithm>

namespace velmor {
namespace {

constexpr std::string_view blanks = " \t\n";
constexpr std::string_view escaped_in_double_quotes = "$`\"\\\n";

char take(std::string_view& text) {
  const char next = text.front();
  text.remove_prefix(1);
  return next;
}

/// Consumes one word from the front of `text`.
std::optional<std::string> take_word(std::string_view& text) {
  std::string word;
  char quote = 0;
  while (!text.empty() && (quote || !blanks.contains(text.front()))) {
    const char next = take(text);
    if (next == '\\' && quote != '\'') {
      if (text.empty()) return std::nullopt;
      const char escaped = take(text);
      // Inside double quotes a backslash stays before an ordinary character: "\e" keeps both, "\$"
      // becomes "$".
      if (quote && !escaped_in_double_quotes.contains(escaped)) word += '\\';
      if (escaped != '\n') word += escaped;
    } else if (quote ? next == quote : next == '\'' || next == '"') {
      quote = quote ? 0 : next;
    } else {
      word += next;
    }
  }
  return quote ? std::nullopt : std::optional(word);
}

}  // namespace

std::optional<std::vector<std::string>> split_shell_words(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    if (blanks.contains(text.front())) {
      // Must come before `take_word`, which would make an empty word of a joined line break
      // followed by a blank.
      text.remove_prefix(1);
    } else if (text.starts_with("\\\n")) {
      text.remove_prefix(2);
    } else if (text.front() == '#') {
      // Without a line break `find` gives `npos`, which `min` cuts down to the rest of the text.
      text.remove_prefix(std::min(text.find('\n'), text.size()));
    } else if (auto word = take_word(text)) {
      words.push_back(std::move(*word));
    } else {
      return std::nullopt;
    }
  }
  return words;
}

}  // namespace velmor
