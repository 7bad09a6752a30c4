// The user's credential store, which here is the Secret Service. A call may wait while the user is asked to unlock
// it. One that is absent or stays locked is a failure, never an empty answer.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "base/result.h"

namespace velmor::os {

class CredentialStore {
 public:
  /// Holds the secrets of `service`. A stop request ends every wait.
  CredentialStore(std::string_view service, std::stop_token stop) : service_(service), stop_(std::move(stop)) {}

  Result<std::optional<std::string>> read(const std::string& key) const;
  /// `label` is what the user's keyring manager shows.
  Result<> store(const std::string& key, const std::string& label, const std::string& secret) const;
  /// A secret that is not there is fine.
  Result<> remove(const std::string& key) const;
  /// Whether there is a keyring to ask at all. Asks nothing of it, so that it never prompts to be unlocked.
  Result<> check_available() const;

 private:
  std::string service_;
  std::stop_token stop_;
};

}  // namespace velmor::os
