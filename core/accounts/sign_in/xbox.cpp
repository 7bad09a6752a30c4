/*
 * Carries out the Xbox Live exchanges that lead from a device key and a Microsoft token to the
 * identity the game's login takes. authenticate_device() comes first, for its token goes into
 * every later request; request_sign_in_page() is needed only when the player signs in by hand, and
 * authorize_game() finishes both roads. All of them send through post_signed(), which signs the
 * body, retries once after a clock correction and turns a refusal into a failure.
 */
#include "accounts/sign_in/xbox.h"

#include "base/build_settings.h"
#include "json/value.h"
#include "net/hosts.h"

namespace velmor::xbox {
namespace {

constexpr std::string_view service_name = "Xbox Live";

// The public half of the device key as a JSON Web Key. Requests that carry it are signed with the
// same key, which proves that the sender holds the private half.
json::Object proof_key(const DeviceKey& key) {
  return {{"kty", "EC"}, {"crv", "P-256"}, {"alg", "ES256"}, {"use", "sig"}, {"x", key.x()}, {"y", key.y()}};
}

Failure refusal(const HttpResponse& response) {
  // An answer without a readable XErr counts as 0 and falls to the default, which tells only the
  // HTTP status.
  const auto code = json::as_unsigned(json::at(answer_of(response), "XErr"));
  switch (code.value_or(0)) {
    case 2148916233: return fail("This Microsoft account has no Xbox profile. Create one at xbox.com and try again.");
    case 2148916235: return fail("Xbox Live is not available in this account’s region.");
    case 2148916238: return fail("This is a child account. An adult must add it to a Microsoft family first.");
    default: return fail("Xbox Live refused the sign-in (HTTP {})", response.status);
  }
}

Result<HttpResponse> post_signed(ServiceConnection& services, const Device& device, std::string_view host,
                                 std::string_view path, const json::Value& content) {
  // Written once, so that the signature covers exactly the text that is sent, in the retry as
  // well.
  const auto body = TRY(json::write(content));
  // Each call reads the clock and signs anew. Sending the first signature again would repeat the
  // time that was refused.
  const auto post = [&]() -> Result<HttpResponse> {
    auto signature =
        TRY(device.key.sign({.time = services.now(), .method = "POST", .path_and_query = path, .body = body}));
    auto request = HttpRequest::post_json(https_url(host, path), body);
    request.headers.emplace_back("x-xbl-contract-version", "1");
    request.headers.emplace_back("Signature", std::move(signature));
    return services.send(std::move(request));
  };

  // Say the services' clock runs five minutes ahead: the first request is signed with our time,
  // its refusal moves now() by 300 seconds, and the request goes out again. With a shift of 60
  // seconds or less the refusal stands. The time spent waiting for the answer counts towards the
  // shift too, and there is never a third attempt.
  const auto signed_at = services.now();
  auto response = TRY(post());
  // A refusal that shows our clock to be wrong has also corrected it.
  if (!response.is_success() && std::chrono::abs(services.now() - signed_at) > 60s) response = TRY(post());
  if (!response.is_success()) return refusal(response);
  return response;
}

// Both tokens come out of one answer and both go into the last exchange, so one without the other
// is a failure.
struct UserTokens {
  std::string user;
  std::string title;
};

Result<UserTokens> authorize_user(ServiceConnection& services, const Device& device, const Proof& proof) {
  json::Object body{
      {"AccessToken", fmt::format("t={}", proof.microsoft_token)},
      {"AppId", build_settings.sign_in_client_id},
      {"DeviceToken", proof.device_token},
      {"Sandbox", "RETAIL"},
      {"SiteName", "user.auth.xboxlive.com"},
      {"ProofKey", proof_key(device.key)},
  };
  // The field is left out, not sent empty, when there was no sign-in page, as on a refresh.
  if (!proof.session_id.empty()) body["SessionId"] = proof.session_id;
  const auto response = TRY(post_signed(services, device, hosts::xbox_sisu, "/authorize", body));

  const auto answer = answer_of(response);
  auto user = TRY(required_text(answer, "/UserToken/Token", service_name));
  auto title = TRY(required_text(answer, "/TitleToken/Token", service_name));
  return UserTokens{std::move(user), std::move(title)};
}

}  // namespace

Result<std::string> authenticate_device(ServiceConnection& services, const Device& device) {
  // The doubled braces print as single ones, so the id is sent as a UUID within braces.
  const json::Object properties{
      {"AuthMethod", "ProofOfPossession"},
      {"Id", fmt::format("{{{}}}", device.id)},
      {"DeviceType", "Win32"},
      {"Version", "10.0.19045"},
      {"ProofKey", proof_key(device.key)},
  };
  const json::Object body{
      {"RelyingParty", "http://auth.xboxlive.com"}, {"TokenType", "JWT"}, {"Properties", properties}};
  const auto response = TRY(post_signed(services, device, hosts::xbox_device, "/device/authenticate", body));
  return required_text(answer_of(response), "/Token", service_name);
}

Result<SignInPage> request_sign_in_page(ServiceConnection& services, const Device& device, const PageRequest& request) {
  // These are passed on for Microsoft's page. S256 says that the challenge is the SHA-256 of the
  // verifier, and must match how the challenge was made.
  const json::Object query{
      {"code_challenge", request.code_challenge},
      {"code_challenge_method", "S256"},
      {"state", request.state},
      {"prompt", "select_account"},
  };
  const json::Object body{
      {"AppId", build_settings.sign_in_client_id},
      {"TitleId", build_settings.sign_in_title_id},
      {"RedirectUri", request.redirect_url},
      {"DeviceToken", request.device_token},
      {"Sandbox", "RETAIL"},
      {"TokenType", "code"},
      {"Offers", json::Array(1, json::Value(request.scope))},
      {"Query", query},
  };
  const auto response = TRY(post_signed(services, device, hosts::xbox_sisu, "/authenticate", body));

  auto url = TRY(required_text(answer_of(response), "/MsaOauthRedirect", service_name));
  // The address is meant for the sign-in window, where the player types a password, so anything
  // but https is refused.
  if (!url.starts_with("https://")) return fail("Xbox Live returned an insecure sign-in address");
  // The session id comes from a header, not from the body. If it is absent the id is empty, and
  // authorize_user() then sends none.
  return SignInPage{std::move(url), std::string(response.header("x-sessionid").value_or(""))};
}

Result<std::string> authorize_game(ServiceConnection& services, const Device& device, const Proof& proof) {
  // Two exchanges: the Microsoft token gives a user and a title token, and these, with the device
  // token, give one token for the relying party named below.
  const auto tokens = TRY(authorize_user(services, device, proof));
  const json::Object properties{
      {"SandboxId", "RETAIL"},
      {"DeviceToken", proof.device_token},
      {"TitleToken", tokens.title},
      {"UserTokens", json::Array(1, json::Value(tokens.user))},
  };
  // The relying party is the service that the token is for: here the game's services, where the
  // device token was made for Xbox Live itself.
  const json::Object body{
      {"RelyingParty", "rp://api.minecraftservices.com/"}, {"TokenType", "JWT"}, {"Properties", properties}};
  const auto response = TRY(post_signed(services, device, hosts::xbox_xsts, "/xsts/authorize", body));

  const auto answer = answer_of(response);
  // The pointer's 0 picks the first entry of the xui array. The hash must come from the same
  // answer as the token, since the two are joined into one identity.
  const auto user_hash = TRY(required_text(answer, "/DisplayClaims/xui/0/uhs", service_name));
  const auto token = TRY(required_text(answer, "/Token", service_name));
  return fmt::format("XBL3.0 x={};{}", user_hash, token);
}

}  // namespace velmor::xbox
