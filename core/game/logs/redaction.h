// Keeps access tokens out of logs. Players paste logs in public, and old versions and some mods print the token.
#pragma once

#include <set>
#include <string>

namespace velmor {

class Redactor {
 public:
  void add_secret(std::string secret);

  /// Replaces the known secrets, and whatever looks like a token, with "<redacted-token>".
  void redact(std::string& text) const;

 private:
  std::set<std::string> secrets_;
};

}  // namespace velmor
