/*
 * Takes one account from its stored secret to a game session. restore_saved_sign_in returns the
 * present session or calls renew_session, which loads the secret if it is not yet in memory,
 * refreshes it and takes over the profile that comes back. A refusal that calls for a new sign-in
 * clears the sign-in and the session together. Wherever session_ is set, saved_ is set too, which
 * is why remember can check session_ alone before the secret is encoded.
 */
#include "accounts/account.h"

#include "accounts/sign_in/failures.h"
#include "accounts/wardrobe.h"
#include "base/build_settings.h"

namespace velmor {
namespace {

/// A game cannot renew the token that it was started with, and needs it for every server that it joins.
constexpr auto min_session_time_left = 1h;

Failure not_signed_in() { return fail(CoreError("This account is not signed in. Sign in again.", SignInRequired{})); }

}  // namespace

void Account::adopt(CompletedSignIn sign_in, const os::CredentialStore& credentials) {
  saved_ = std::move(sign_in.saved);
  session_ = std::move(sign_in.session);
  take_profile(session_->profile);
  last_restore_failed_ = false;
  entry_.remembered = false;
  if (!remember(credentials)) {
    message_ =
        "Signed in for this session. Sign-in could not be saved in secure storage. "
        "Retry saving to stay signed in after restarting.";
  }
}

void Account::take_profile(AccountView profile) {
  // This needs the skin held until now, so it comes before entry_.profile is overwritten.
  note_replaced_skin(entry_.recent_skins, entry_.profile.skin, profile.skin);
  if (session_) session_->profile = profile;
  entry_.profile = std::move(profile);
}

Result<AccountSession> Account::restore_saved_sign_in(SignInClient& client, const os::CredentialStore& credentials) {
  // With the margin of 1h, a session that ends in two hours is returned as it is, while one that
  // ends in 50 minutes is renewed.
  if (session_ && session_->expires > WallClock::now() + min_session_time_left) return *session_;

  const auto renewed = renew_session(client, credentials);
  last_restore_failed_ = !renewed;
  if (renewed) return *session_;
  // A failure without this cause keeps the sign-in, so that a later call can try it again.
  if (renewed.error().cause<SignInRequired>()) drop_dead_sign_in(credentials);
  return fail(renewed.error());
}

Result<> Account::remember(const os::CredentialStore& credentials) {
  if (!session_) return fail("Sign in before saving a session");
  TRY(store_saved_sign_in(credentials).context("Could not save the sign-in in secure storage"));
  entry_.remembered = true;
  message_.reset();
  return {};
}

Result<> Account::forget(const os::CredentialStore& credentials) {
  // An account that was never saved must be removable without a keyring; an older secret of it is still worth a try.
  auto removed = credentials.remove(entry_.key.text()).context("Could not remove the saved sign-in");
  return entry_.remembered ? removed : Result<>();
}

Result<> Account::load_saved_sign_in(const os::CredentialStore& credentials) {
  if (!entry_.remembered) return not_signed_in();
  const auto secret = TRY(credentials.read(entry_.key.text())
                              .context("Could not read the saved sign-in. Unlock your keyring and try again."));
  // The read worked but nothing is stored. The error carries SignInRequired, so
  // restore_saved_sign_in then drops the sign-in and clears the remembered flag.
  if (!secret) return not_signed_in();
  saved_ = TRY(decode_saved_sign_in(*secret));
  return {};
}

Result<> Account::renew_session(SignInClient& client, const os::CredentialStore& credentials) {
  if (!saved_) TRY(load_saved_sign_in(credentials));

  const auto old_token = saved_->refresh_token;
  auto session = client.refresh(*saved_);
  // The refresh may replace the token in saved_ even if it gives no session. A new token is
  // therefore stored before the outcome is checked, as the return below would otherwise leave the
  // old one in the store.
  if (entry_.remembered && saved_->refresh_token != old_token) store_saved_sign_in(credentials).ignore();

  if (!session) return fail(session.error());
  if (session->player != player()) return fail("Saved sign-in belongs to a different account; add this account again");
  session_ = std::move(*session);
  take_profile(session_->profile);
  return {};
}

Result<> Account::store_saved_sign_in(const os::CredentialStore& credentials) const {
  const auto secret = TRY(encode_saved_sign_in(*saved_));
  return credentials.store(
      entry_.key.text(), fmt::format("{} sign-in for {}", product_name, entry_.profile.name), secret);
}

void Account::drop_dead_sign_in(const os::CredentialStore& credentials) {
  // Without saved_ no sign-in was loaded that could have expired, so an earlier message stays.
  if (saved_) message_ = "Saved sign-in expired or was revoked. Sign in again.";
  if (entry_.remembered) forget(credentials).ignore();
  entry_.remembered = false;
  saved_.reset();
  session_.reset();
}

}  // namespace velmor
