/*
 * Turns a player's consent on Microsoft's page, or a stored refresh token, into a game session.
 * begin() makes the device key, the PKCE verifier and the state and hands them out in an
 * Authorization; finish() must get that same Authorization back, since the code it redeems and the
 * Xbox proof are tied to those values. Both finish() and refresh() trade a grant for Microsoft
 * tokens in redeem() and end in open_session(). One ServiceConnection carries every step, so a
 * clock correction made in one holds for the next.
 */
#include "accounts/sign_in/sign_in_client.h"

#include "accounts/sign_in/failures.h"
#include "accounts/sign_in/game_login.h"
#include "accounts/sign_in/xbox.h"
#include "base/build_settings.h"
#include "base/digest.h"
#include "base/encoding.h"
#include "json/value.h"
#include "net/hosts.h"

namespace velmor {
namespace {

constexpr std::string_view scope = "service::user.auth.xboxlive.com::MBI_SSL";
constexpr std::string_view redirect_path = "/oauth20_desktop.srf";

std::string redirect_url() { return https_url(hosts::microsoft_login, redirect_path); }

struct MicrosoftTokens {
  std::string access;
  /// Empty when Microsoft gave no new one.
  std::string refresh;
};

/// None when Microsoft no longer accepts the grant.
Result<std::optional<MicrosoftTokens>> redeem(ServiceConnection& services, Parameters grant) {
  // The caller passes only what sets its grant type apart. OAuth wants the redirect address here
  // to equal the one the page was requested with, which is why both come from redirect_url().
  grant.emplace_back("client_id", build_settings.sign_in_client_id);
  grant.emplace_back("scope", scope);
  grant.emplace_back("redirect_uri", redirect_url());
  const auto url = https_url(hosts::microsoft_login, "/oauth20_token.srf");
  const auto response = TRY(services.send(HttpRequest::post_form(url, grant)));

  const auto answer = answer_of(response);
  if (!response.is_success()) {
    // This one refusal means that a new sign-in is needed, so it is told apart from failures:
    // finish() reports a sign-in that was not accepted, refresh() an expired one.
    if (json::text_at(answer, "error") == "invalid_grant") return std::nullopt;
    return fail("Microsoft refused the sign-in (HTTP {})", response.status);
  }
  auto access_token = TRY(required_text(answer, "/access_token", "Microsoft"));
  // A missing refresh token is no failure at this point. finish() insists on one, while refresh()
  // keeps the token it has.
  return MicrosoftTokens{std::move(access_token), std::string(json::text_at(answer, "refresh_token"))};
}

Result<std::string> authorization_code(std::string_view redirect, std::string_view expected_state) {
  if (!is_desktop_redirect(redirect)) return fail("Microsoft sign-in ended at an unexpected address; try again");
  const auto url = TRY(Url::parse(redirect));
  if (url.parameter("error")) return fail("Microsoft sign-in was not completed; try again");
  // A redirect without any state differs from the expected one too. The state is compared before
  // the code is read, so a code from some other sign-in is never redeemed.
  if (url.parameter("state") != expected_state) return fail("Microsoft sign-in could not be verified; try again");
  const auto code = url.parameter("code").value_or("");
  if (code.empty()) return fail("Microsoft did not return a sign-in code; try again");
  return code;
}

Result<AccountSession> open_session(ServiceConnection& services, const Device& device, const xbox::Proof& proof) {
  const auto identity = TRY(xbox::authorize_game(services, device, proof));
  return log_in_to_game(services, identity);
}

}  // namespace

bool is_desktop_redirect(std::string_view address) {
  const auto url = Url::parse(address);
  // The query is not compared, because the code and the state arrive in it.
  return url && url->is_https_on({hosts::microsoft_login}) && url->path == redirect_path;
}

Result<Authorization> SignInClient::begin() {
  const auto key = TRY(DeviceKey::generate());
  const Device device{Uuid::random(), key};
  const auto device_token = TRY(xbox::authenticate_device(services_, device));

  // 64 bytes give 86 characters of unpadded base64url, within the 43 to 128 that PKCE allows. The
  // challenge is the hash of that text, not of the bytes beneath it; the verifier itself stays
  // here until finish() sends it with the code.
  const auto verifier = to_base64_url(random_bytes(64));
  const auto challenge = to_base64_url(raw_digest(Algorithm::sha256, verifier));
  const auto state = to_base64_url(random_bytes(32));
  const auto page = TRY(xbox::request_sign_in_page(services_,
                                                   device,
                                                   {.device_token = device_token,
                                                    .redirect_url = redirect_url(),
                                                    .scope = scope,
                                                    .code_challenge = challenge,
                                                    .state = state}));
  return Authorization{page.url, device, device_token, page.session_id, verifier, state};
}

Result<CompletedSignIn> SignInClient::finish(const Authorization& authorization, std::string_view redirect) {
  const auto code = TRY(authorization_code(redirect, authorization.state));
  const auto tokens = TRY(
      redeem(services_,
             {{"grant_type", "authorization_code"}, {"code", code}, {"code_verifier", authorization.code_verifier}}));
  // Without a refresh token there would be nothing to save for the next start, so the sign-in ends
  // before Xbox Live is asked.
  if (!tokens || tokens->refresh.empty()) return fail("Microsoft did not accept the sign-in; try again");

  // The proof holds views into `tokens` and `authorization`, which both outlive the call that
  // reads it.
  const xbox::Proof proof{tokens->access, authorization.device_token, authorization.xbox_session_id};
  auto session = TRY(open_session(services_, authorization.device, proof));
  return CompletedSignIn{{authorization.device, tokens->refresh}, std::move(session)};
}

Result<AccountSession> SignInClient::refresh(SavedSignIn& saved) {
  const auto tokens = TRY(redeem(services_, {{"grant_type", "refresh_token"}, {"refresh_token", saved.refresh_token}}));
  if (!tokens) return expired_sign_in_failure();
  // Stored before the next request, because each TRY below may return early and the caller must
  // still be left with the newest token.
  if (!tokens->refresh.empty()) saved.refresh_token = tokens->refresh;

  const auto device_token = TRY(xbox::authenticate_device(services_, saved.device));
  return open_session(services_, saved.device, {tokens->access, device_token});
}

}  // namespace velmor
