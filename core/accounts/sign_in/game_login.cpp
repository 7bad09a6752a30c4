/*
 * Trades an Xbox identity for a game token, then uses that token to check ownership and fetch the
 * profile. All requests go through one ServiceConnection, and the first failing step ends the
 * login, so a session is only built when every step has succeeded.
 */
#include "accounts/sign_in/game_login.h"

#include <algorithm>

#include "json/value.h"
#include "net/hosts.h"

namespace velmor {
namespace {

/// Keeps an absurd lifetime from overflowing the clock.
constexpr std::uint64_t max_lifetime_seconds = 30 * 24 * 3600;

// ServiceConnection::send has already turned 408, 429 and 5xx into failures, so what is refused
// here is an answer about this sign-in and not an outage.
Result<> check_accepted(const HttpResponse& response) {
  return response.is_success() ? Result<>() : fail("Minecraft refused the sign-in (HTTP {})", response.status);
}

Result<> check_ownership(ServiceConnection& services, std::string_view token) {
  const auto url = https_url(hosts::game_services, "/entitlements/mcstore");
  const auto response = TRY(services.send(with_bearer({.url = url}, token)));
  TRY(check_accepted(response));

  const auto answer = answer_of(response);
  const auto is_the_game = [](const json::Value& item) {
    const auto name = json::text_at(item, "name");
    return name == "game_minecraft" || name == "product_minecraft";
  };
  // One matching item is enough. An empty list matches nothing and counts as not owning the game.
  if (std::ranges::any_of(json::elements(json::at(answer, "items")), is_the_game)) return {};
  return fail("This Microsoft account does not own Minecraft: Java Edition");
}

Result<AccountView> fetch_profile(ServiceConnection& services, std::string_view token) {
  const auto response = TRY(services.send(with_bearer({.url = profile_service_url()}, token)));
  // Must precede the general check, which would report the 404 as a refused sign-in.
  if (response.status == 404) return fail("Microsoft did not return a Minecraft profile");
  TRY(check_accepted(response));
  return read_game_profile(response.body).context("Minecraft returned an unreadable profile.");
}

}  // namespace

Result<AccountSession> log_in_to_game(ServiceConnection& services, std::string_view xbox_identity) {
  const auto body = TRY(json::write(json::Value(json::Object{{"platform", "PC_LAUNCHER"}, {"xtoken", xbox_identity}})));
  const auto response =
      TRY(services.send(HttpRequest::post_json(https_url(hosts::game_services, "/launcher/login"), body)));
  TRY(check_accepted(response));

  const auto answer = answer_of(response);
  auto token = TRY(required_text(answer, "/access_token", "Minecraft"));
  // A missing lifetime counts as 0, so the session expires at once instead of being trusted for an
  // unknown time. 86,400 stays one day; anything above 2,592,000 is cut to 30 days.
  const auto lifetime = std::min(json::as_unsigned(json::at(answer, "expires_in")).value_or(0), max_lifetime_seconds);
  const auto expires = WallClock::now() + Seconds(lifetime);

  // Ownership is asked before the profile, so an account without the game gets that message and
  // not the one about a missing profile.
  TRY(check_ownership(services, token));
  auto profile = TRY(fetch_profile(services, token));
  const auto player = TRY(Uuid::parse(profile.uuid));
  return AccountSession{player, std::move(profile), std::move(token), expires};
}

}  // namespace velmor
