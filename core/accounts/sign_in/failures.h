// The ways a sign-in fails, sorted by what the page should do about it: retry, wait, or ask the player.
#pragma once

#include "json/json.h"
#include "net/http.h"

namespace velmor {

/// The cause of a failure that only a new sign-in by the player mends.
struct SignInRequired {};

Failure expired_sign_in_failure();

/// Fails for the statuses that mean "not now" (408, 429 and 5xx), with the time to wait.
Result<> check_sign_in_service_available(const HttpResponse& response);

enum class AccountErrorKind { network, service, rate_limited, sign_in_required, other };

template <>
inline constexpr auto json::words<AccountErrorKind> =
    std::array{"network", "service", "rate_limited", "sign_in_required", "other"};

struct AccountError {
  AccountErrorKind kind = AccountErrorKind::other;
  std::string message;
  std::optional<std::uint64_t> retry_after_seconds;
};

VELMOR_JSON_CODEC(AccountError);

AccountError classify_sign_in_error(const CoreError& error);

}  // namespace velmor
