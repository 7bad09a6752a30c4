// The accounts as the page sees them.
#pragma once

#include "accounts/profile.h"

namespace velmor {

struct AccountSummary {
  AccountView profile;
  bool remembered = false;
  bool needs_sign_in = false;
};

struct AccountState {
  std::vector<SkinView> recent_skins;
  std::vector<AccountSummary> accounts;
  /// The selected account, once it has a game session.
  std::optional<AccountView> account;
  /// The selected account, signed in or not.
  std::optional<AccountView> profile;
  bool remembered = false;
  bool remember_enabled = true;
  std::optional<std::string> notice;
};

VELMOR_JSON_CODEC(AccountState);

}  // namespace velmor
