/*
 * Gives sign-in failures typed causes and later reads those causes back to choose what the page is
 * told. The check on a response attaches the status and the waiting time, and
 * classify_sign_in_error finds them again in the CoreError, so the sorting never depends on the
 * wording of a message.
 */
#include "accounts/sign_in/failures.h"

namespace velmor {

template <>
inline constexpr auto json::fields<AccountError> =
    json::record("AccountError",  //
                 json::field<&AccountError::kind>("kind"), json::field<&AccountError::message>("message"),
                 json::field<&AccountError::retry_after_seconds>("retry_after_seconds"));
VELMOR_JSON_RECORD(AccountError);

namespace {

// A type of its own, so that classification can tell it from other status failures.
struct ServiceUnavailable : StatusFailure {};

std::optional<std::uint64_t> seconds_to_wait(const HttpResponse& response) {
  const auto text = response.header("retry-after").value_or("");
  // Both "120" and "+120" give 120.
  if (const auto seconds = parse_integer<std::uint64_t>(without_prefix(text, "+"))) return seconds;
  // A date counts in whole seconds; one more keeps the retry from coming early.
  return response.retry_after_seconds().transform([](std::uint64_t seconds) { return seconds + 1; });
}

}  // namespace

Failure expired_sign_in_failure() {
  return fail(CoreError("Saved Microsoft sign-in has expired or was revoked. Sign in again.", SignInRequired{}));
}

Result<> check_sign_in_service_available(const HttpResponse& response) {
  const int status = response.status;
  // Other statuses pass, even refusals such as 401; judging those is left to the caller. The
  // division catches 500 to 599.
  if (status != 408 && status != 429 && status / 100 != 5) return {};
  return fail(CoreError(fmt::format("Sign-in service unavailable (HTTP {})", status),
                        ServiceUnavailable{{status, seconds_to_wait(response)}}));
}

AccountError classify_sign_in_error(const CoreError& error) {
  using enum AccountErrorKind;
  if (const auto* unavailable = error.cause<ServiceUnavailable>()) {
    const auto wait = unavailable->retry_after_seconds;
    if (unavailable->status == 429) return {rate_limited, "Too many sign-in requests. Try again later.", wait};
    return {service, "The sign-in service is temporarily unavailable.", wait};
  }
  if (error.cause<TransportFailure>()) return {network, "Couldn’t reach the sign-in service. Check your connection."};
  // Errors without a known cause keep their own message and get the kind `other`.
  return {error.cause<SignInRequired>() ? sign_in_required : other, std::string(error.message())};
}

}  // namespace velmor
