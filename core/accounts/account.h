// One account: its catalog entry, its saved sign-in and its game session, and how each is got from the one before.
#pragma once

#include "accounts/account_catalog.h"
#include "accounts/account_state.h"
#include "accounts/sign_in/sign_in_client.h"
#include "os/credential_store.h"

namespace velmor {

class Account {
 public:
  explicit Account(CatalogEntry entry) : entry_(std::move(entry)) {}

  const CatalogEntry& entry() const { return entry_; }
  Uuid player() const { return Uuid::parse(entry_.profile.uuid).value_or(Uuid{}); }
  AccountSummary summary() const { return {entry_.profile, entry_.remembered, !saved_ && !entry_.remembered}; }
  bool has_session() const { return session_.has_value(); }
  bool last_restore_failed() const { return last_restore_failed_; }
  /// What the player should know about the sign-in.
  const std::optional<std::string>& message() const { return message_; }

  /// Takes over what the player just signed in with, and remembers it if the credential store allows.
  void adopt(CompletedSignIn sign_in, const os::CredentialStore& credentials);
  void take_profile(AccountView profile);

  /// A game session that will last a while: the present one, or else a refreshed one.
  Result<AccountSession> restore_saved_sign_in(SignInClient& client, const os::CredentialStore& credentials);

  Result<> remember(const os::CredentialStore& credentials);
  Result<> forget(const os::CredentialStore& credentials);

 private:
  Result<> load_saved_sign_in(const os::CredentialStore& credentials);
  Result<> renew_session(SignInClient& client, const os::CredentialStore& credentials);
  Result<> store_saved_sign_in(const os::CredentialStore& credentials) const;
  void drop_dead_sign_in(const os::CredentialStore& credentials);

  CatalogEntry entry_;
  std::optional<SavedSignIn> saved_;
  std::optional<AccountSession> session_;
  std::optional<std::string> message_;
  bool last_restore_failed_ = false;
};

}  // namespace velmor
