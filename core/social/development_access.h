// Whether the selected account may use development builds. The backend decides, and is asked every time, so that access
// which was withdrawn ends at once.
#pragma once

#include "accounts/account_store.h"
#include "base/guarded.h"

namespace velmor {

struct DevelopmentGrant {
  /// The profile id, in the text form that the account state has.
  std::string uuid;
  /// The bearer credential for the development channel.
  std::string token;
  std::uint64_t expires_in = 0;
};

/// None when no account is selected, there is no backend, or it refuses the account.
Result<std::optional<DevelopmentGrant>> request_development_grant(Guarded<AccountStore>& accounts,
                                                                  std::stop_token stop);

}  // namespace velmor
