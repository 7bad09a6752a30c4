/*
 * Asks the backend whether the selected account may use the development channel, and checks the
 * grant before handing it out. The account lock is taken anew for each step and is not held during
 * the request, so the selection is compared again afterwards.
 */
#include "social/development_access.h"

#include "social/backend_client.h"

namespace velmor {

template <>
inline constexpr auto json::fields<DevelopmentGrant> =
    json::record("DevelopmentGrant",  //
                 json::field<&DevelopmentGrant::uuid>("uuid"), json::field<&DevelopmentGrant::token>("token"),
                 json::field<&DevelopmentGrant::expires_in>("expires_in"));

namespace {

bool is_valid_for(const DevelopmentGrant& grant, Uuid player) {
  const bool is_credential =
      !grant.token.empty() && !contains_white_space(grant.token) && !contains_control_character(grant.token);
  // The ids are compared as parsed values, so the backend may spell the same id differently.
  return is_credential && grant.expires_in > 0 && Uuid::parse(grant.uuid).value_or(Uuid{}) == player;
}

}  // namespace

Result<std::optional<DevelopmentGrant>> request_development_grant(Guarded<AccountStore>& accounts,
                                                                  std::stop_token stop) {
  constexpr std::string_view unchecked = "Development access could not be checked";
  const auto player = accounts.lock()->active_player();
  if (!player || !has_backend()) return std::nullopt;
  const auto session = TRY(accounts.lock()->restore_session_for_account(*player).context("{}", unchecked));

  auto request = backend_request("POST", "/development/access", session.access_token);
  request.stop = std::move(stop);
  const auto response = TRY(BackendClient("ZaviruvEzodov/DevelopmentAccess").send(request).context("{}", unchecked));
  if (accounts.lock()->active_player() != player) return fail("The selected Minecraft account changed");
  // A refusal is a proper answer and gives none; other unsuccessful statuses are errors, so a
  // caller can tell "not allowed" from "could not ask".
  if (response.status == 401 || response.status == 403) return std::nullopt;
  if (!response.is_success()) return fail("Development access is temporarily unavailable");

  auto grant = json::read<DevelopmentGrant>(response.body);
  if (!grant || !is_valid_for(*grant, *player)) return fail("Invalid development access response");
  // Replaces the backend's spelling of the id with the profile's own, which callers can compare as
  // text.
  grant->uuid = session.profile.uuid;
  return std::move(*grant);
}

}  // namespace velmor
