// The accounts, the selected one, and the sign-in that waits for the player. It is used under one lock, held across its
// requests, so that a refresh token is never spent twice.
#pragma once

#include <atomic>

#include "accounts/account.h"
#include "accounts/wardrobe.h"

namespace velmor {

/// The number of the present sign-in attempt. A cancellation moves it on, without waiting for the store's lock.
using SignInAttempts = std::atomic<std::uint64_t>;

class AccountStore {
 public:
  /// A stop request ends its waits for the sign-in services and the keyring.
  static Result<AccountStore> load(const Path& data_directory, const HttpClient& http, const SignInAttempts& attempts,
                                   const std::stop_token& stop);

  AccountState build_account_state() const;
  std::optional<Uuid> active_player() const;
  /// False after a failed attempt too: work in the background must not keep asking a service or a locked keyring.
  bool can_restore_unasked(Uuid player) const;

  /// Gives the address of Microsoft's sign-in page.
  Result<std::string> begin_account_sign_in(std::uint64_t attempt);
  Result<AccountState> finish_account_sign_in(std::string_view redirect, std::uint64_t attempt);
  void cancel_pending_sign_in(std::uint64_t attempt);

  Result<AccountState> refresh_active_account();
  Result<AccountState> remember_active_account();
  Result<AccountState> switch_active_account(std::string_view profile_id);
  Result<AccountState> remove_account_entry(std::string_view profile_id);
  Result<> sign_out_active_account();
  Result<AccountState> apply_wardrobe_change(std::string_view profile_id, const WardrobeChange& change);

  Result<AccountSession> restore_active_session();
  Result<AccountSession> restore_session_for_account(Uuid player);

 private:
  struct PendingSignIn {
    std::uint64_t attempt;
    Authorization authorization;
  };

  AccountStore(Path data_directory, const HttpClient& http, const SignInAttempts& attempts,
               const std::stop_token& stop);

  Account* active_account();
  Account* find_account(Uuid player);
  /// For a change of the list or of the selection.
  Result<Account*> account_to_manage(std::string_view profile_id);
  Result<AccountSession> restore(Account& account);
  Result<> check_attempt(std::uint64_t attempt) const;
  Result<> save_catalog() const;
  void save_catalog_or_warn();

  Path data_directory_;
  HttpClient http_;
  SignInClient client_;
  os::CredentialStore credentials_;
  const SignInAttempts* attempts_;

  std::vector<Account> accounts_;
  std::optional<Uuid> active_key_;
  std::optional<PendingSignIn> pending_;
  std::optional<std::string> notice_;
};

}  // namespace velmor
