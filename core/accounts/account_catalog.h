// The file accounts.json: who has signed in here and who is selected. It holds nothing secret, so the page can show the
// accounts before the credential store or the network has been asked.
#pragma once

#include "accounts/profile.h"

namespace velmor {

struct CatalogEntry {
  /// Names the saved sign-in in the credential store. It is random, so that two data directories never share one.
  Uuid key;
  AccountView profile;
  /// Newest first.
  std::vector<SkinView> recent_skins;
  /// Whether the credential store holds its sign-in.
  bool remembered = false;
};

struct AccountCatalog {
  static constexpr std::uint32_t current_schema = 1;

  std::uint32_t schema = current_schema;
  /// The key of the selected account.
  std::optional<Uuid> active;
  std::vector<CatalogEntry> accounts;
};

/// Empty when there is no such file.
Result<AccountCatalog> load_account_catalog(const Path& data_directory);
Result<> save_account_catalog(const Path& data_directory, const AccountCatalog& catalog);

}  // namespace velmor
