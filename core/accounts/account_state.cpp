/*
 * Maps the account state that the page sees to JSON, with the C++ member names as keys. The record
 * for AccountSummary comes before AccountState, which holds a list of them.
 */
#include "accounts/account_state.h"

namespace velmor {

template <>
inline constexpr auto json::fields<AccountSummary> = json::record(
    "AccountSummary",  //
    json::field<&AccountSummary::profile>("profile"), json::field<&AccountSummary::remembered>("remembered"),
    json::field<&AccountSummary::needs_sign_in>("needs_sign_in"));

template <>
inline constexpr auto json::fields<AccountState> = json::record(
    "AccountState",  //
    json::field<&AccountState::recent_skins>("recent_skins"), json::field<&AccountState::accounts>("accounts"),
    json::field<&AccountState::account>("account"), json::field<&AccountState::profile>("profile"),
    json::field<&AccountState::remembered>("remembered"),
    json::field<&AccountState::remember_enabled>("remember_enabled"), json::field<&AccountState::notice>("notice"));
// This stays below both specializations, because a template must be specialized before a use would
// instantiate it.
VELMOR_JSON_RECORD(AccountState);

}  // namespace velmor
