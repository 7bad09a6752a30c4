// The road from a Microsoft account to a game session: OAuth with PKCE, Xbox Live, then the game's own login.
#pragma once

#include "accounts/profile.h"
#include "accounts/sign_in/saved_sign_in.h"
#include "accounts/sign_in/service_connection.h"

namespace velmor {

/// A sign-in that waits for the player.
struct Authorization {
  /// Microsoft's page, for the sign-in window.
  std::string page_url;
  Device device;
  std::string device_token;
  std::string xbox_session_id;
  std::string code_verifier;
  std::string state;
};

struct CompletedSignIn {
  SavedSignIn saved;
  AccountSession session;
};

/// Whether this is the address at which Microsoft's pages end.
bool is_desktop_redirect(std::string_view address);

/// For one thread at a time.
class SignInClient {
 public:
  SignInClient(HttpClient http, std::stop_token stop) : services_(std::move(http), std::move(stop)) {}

  Result<Authorization> begin();
  Result<CompletedSignIn> finish(const Authorization& authorization, std::string_view redirect);

  /// `saved` takes the newest refresh token even when a later step fails.
  Result<AccountSession> refresh(SavedSignIn& saved);

 private:
  ServiceConnection services_;
};

}  // namespace velmor
