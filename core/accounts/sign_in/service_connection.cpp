/*
 * Sends the sign-in requests under one set of limits and offers helpers for reading the JSON
 * answers.
 */
#include "accounts/sign_in/service_connection.h"

#include "accounts/sign_in/failures.h"
#include "json/value.h"

namespace velmor {

Result<HttpResponse> ServiceConnection::send(HttpRequest request) {
  request.headers.emplace_back("Accept", "application/json");
  request.timeout = 30s;
  request.body_limit = 1 << 20;
  // Redirects are not followed, so credentials go only to the address that was asked.
  request.redirect_limit = 0;
  request.stop = stop_;

  auto response = TRY(http_.send(request));
  // Noted before the status check, so an "unavailable" answer updates it too. A service clock ten
  // seconds ahead gives +10 s.
  if (const auto date = response.date()) clock_offset_ = *date - WallClock::now();
  TRY(check_sign_in_service_available(response));
  return response;
}

// An unreadable body becomes null, which required_text then reports as incomplete.
json::Value answer_of(const HttpResponse& response) { return json::read<json::Value>(response.body).value_or(nullptr); }

Result<std::string> required_text(const json::Value& answer, std::string_view pointer, std::string_view service) {
  std::error_code ignored;
  const auto* value = answer.find_pointer(pointer, ignored);
  const auto text = value ? json::as_text(*value) : std::nullopt;
  if (!text || text->empty()) return fail("{} returned an incomplete sign-in answer", service);
  return std::string(*text);
}

}  // namespace velmor
