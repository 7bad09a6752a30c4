#include "game/logs/redaction.h"

#include <re2/re2.h>

#include "base/text.h"

namespace velmor {
namespace {

const RE2& token_pattern() {
  // A web token, signed (three parts) or encrypted (five), even one that was cut short; or a long word after a label
  // that announces one, which is kept.
  static const RE2 pattern(R"(eyJ[\w-]{8,}\.[\w-]+(?:\.[\w-]*){0,3})"
                           R"(|((?i:access_?token|refresh_?token|bearer)["':=, ]+|token:)[\w.~+/=!*$-]{16,})",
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
