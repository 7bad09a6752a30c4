#include "game/logs/redaction.h"

#include <re2/re2.h>

#include "base/text.h"

namespace velmor {
namespace {

const RE2& token_pattern() {
  // A web token, signed (three parts) or encrypted (five, the second empty when the key is agreed), even one that was
  // cut short; a bare Microsoft access token; or a long word after a label that announces one, which is kept. A word
  // runs on through URL escapes and escaped slashes, so that no tail of it is left.
  static const RE2 pattern(
      R"(eyJ[\w-]{8,}\.[\w-]*(?:\.[\w-]*){0,3})"
      R"(|\bEw[\w+/%-]{40,}=*)"
      R"(|((?i:access[_-]?token|refresh[_-]?token|bearer|rps_?ticket)[\\"':=, ]+|token:)(?:[\w.~+/=!*$%-]|\\/){16,})",
      RE2::Latin1);
  return pattern;
}

}  // namespace

void Redactor::add_secret(std::string secret) {
  if (!secret.empty()) secrets_.insert(std::move(secret));
}

void Redactor::redact(std::string& text) const {
  for (const auto& secret : secrets_) {
    if (text.contains(secret)) text = replace_all(text, secret, "<redacted-token>");
  }
  if (RE2::PartialMatch(text, token_pattern())) RE2::GlobalReplace(&text, token_pattern(), "\\1<redacted-token>");
}

}  // namespace velmor
