/*
 * Builds requests to the configured backend host, sends them, and turns unsuccessful statuses into
 * messages for the player. Callers pair send with describe_backend_error, or judge the status
 * themselves.
 */
#include "social/backend_client.h"

#include "accounts/profile.h"
#include "base/build_settings.h"

namespace velmor {
namespace {

Failure unavailable() { return fail("Friends service unavailable. Try again later."); }

}  // namespace

bool has_backend() { return !build_settings.backend_host.empty(); }

HttpRequest backend_request(std::string method, std::string_view path, std::string_view token) {
  // The path brings its own slash: "/online" becomes "/api/v1/online". The body limit is 4 *
  // 1,048,576 = 4,194,304 bytes. With no redirects allowed, the bearer token is not carried on to
  // another address.
  HttpRequest request{
      .method = std::move(method),
      .url = https_url(build_settings.backend_host, fmt::format("/api/v1{}", path)),
      .timeout = 15s,
      .body_limit = 4 << 20,
      .redirect_limit = 0,
  };
  return token.empty() ? request : with_bearer(request, token);
}

Result<HttpResponse> BackendClient::send(const HttpRequest& request) const {
  if (!has_backend()) return unavailable();
  return http_.send(request);
}

Result<> describe_backend_error(const HttpResponse& response) {
  if (response.is_success()) return {};
  switch (response.status) {
    case 400: return fail("Check the Minecraft username and try again.");
    case 401: return fail("Your sign-in could not be verified.");
    case 429: return fail("Too many requests. Try again later.");
    // Statuses without a case, such as 403 or 500, read as an unavailable service.
    default: return unavailable();
  }
}

}  // namespace velmor
