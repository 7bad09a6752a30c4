/*
 * Reduces a restored account session to the credentials for starting a game. The temporary that
 * `lock()` returns lives until the end of the return statement, so the lock also covers the
 * conversion.
 */
#include "launcher/accounts.h"

#include "accounts/account_store.h"

namespace velmor {
namespace {

Result<PlayerCredentials> credentials_of(Result<AccountSession> restored) {
  const auto session = TRY(std::move(restored));
  return PlayerCredentials{session.player, session.profile.name, session.access_token};
}

}  // namespace

Result<PlayerCredentials> restore_active_session(Launcher& launcher) {
  return credentials_of(launcher.accounts->lock()->restore_active_session());
}

Result<PlayerCredentials> restore_session_for_account(Launcher& launcher, Uuid player) {
  return credentials_of(launcher.accounts->lock()->restore_session_for_account(player));
}

}  // namespace velmor
