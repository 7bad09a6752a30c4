/*
 * Trades a player's game credential for a backend session and uses its token to report presence,
 * fetch the friends list and change it. Calls for the selected account go through
 * post_as_selected, while sync_presence also covers players with running games; both end in post,
 * which gets a missing session from open_session. The sessions_ map is shared, and its lock stays
 * held while requests run, so these calls take turns. close_backend_sessions empties the map and
 * ends what it held; work that gets the lock after closing_ is stopped opens nothing new.
 */
#include "social/backend.h"

#include "base/encoding.h"
#include "base/workers.h"
#include "game/process_host.h"

namespace velmor {
namespace {

struct Grant {
  Uuid player;
  std::string token;
};

}  // namespace

template <>
inline constexpr auto json::fields<Grant> = json::record("Grant",  //
                                                         json::field<&Grant::player>("player"),
                                                         json::field<&Grant::token>("token"));

Backend::Backend(Guarded<AccountStore>& accounts, const ProcessHost& games, std::stop_token closing)
    : accounts_(accounts), games_(games), closing_(std::move(closing)) {}

Result<std::int64_t> Backend::fetch_online_count() const {
  const auto response = TRY(send(backend_request("GET", "/online")));
  TRY(describe_backend_error(response));
  return json::read<std::int64_t>(response.body).context("Invalid online count");
}

Result<social::Snapshot> Backend::fetch_social_snapshot(Uuid account) {
  const auto sessions = sessions_.lock();
  // The backend answers a presence report with the friends list, so fetching the list also reports
  // what the account is playing.
  const auto presence = TRY(json::write(presence_of(account)));
  const auto answer = TRY(post_as_selected(*sessions, account, "/presence", presence));
  // The selection can change while the request runs; the list would then belong to another
  // account, so it is dropped.
  TRY(check_selected(account));
  return json::read<social::Snapshot>(answer).context("Invalid friends list");
}

Result<> Backend::apply_social_action(Uuid account, const social::Action& action) {
  const auto body = TRY(json::write(action));
  TRY(post_as_selected(*sessions_.lock(), account, "/friends", body));
  return {};
}

Result<> Backend::sync_presence() {
  if (!has_backend()) return {};
  const auto sessions = sessions_.lock();
  // Asked only once the lock is held, because closing may have begun during the wait for it.
  if (closing_.stop_requested()) return {};

  const auto present = present_players();
  std::erase_if(*sessions, [&](const auto& session) {
    const bool has_left = !present.contains(session.first);
    if (has_left) end_session(session.second);
    return has_left;
  });

  Result<> outcome;
  for (const auto player : present) {
    // A player without a session is passed over when the sign-in cannot be restored unasked; that
    // is no failure.
    if (!sessions->contains(player) && !accounts_.lock()->can_restore_unasked(player)) continue;
    const auto presence = TRY(json::write(presence_of(player)));
    const auto posted =
        post(*sessions, player, "/presence", presence, [&] { return present_players().contains(player); });
    // One player's failed post does not hold up the others. If the second of three fails, the
    // third is still reported and the second's error is returned.
    if (!posted && outcome) outcome = fail(posted.error());
  }
  return outcome;
}

void Backend::close_backend_sessions() {
  std::vector<std::string> tokens;
  // The map is emptied under its lock, which is free again before the first request goes out.
  for (auto& [player, token] : std::exchange(*sessions_.lock(), {})) tokens.push_back(std::move(token));
  for_each_parallel({.count = 4}, tokens, [&](const std::string& token) {
    end_session(token);
    return Result<>();
  }).ignore();
}

Result<HttpResponse> Backend::send(HttpRequest request) const {
  request.stop = closing_;
  return client_.send(request);
}

/// Gives the answer's body. A session that the backend no longer knows is replaced, once.
Result<std::string> Backend::post(Sessions& sessions, Uuid player, std::string_view path, const std::string& body,
                                  const StillWanted& still_wanted) {
  while (true) {
    // A known session that gets 401 is erased and the loop runs again with a new one. A 401 for a
    // session opened in this same pass is returned as an error, so there are at most two posts.
    const bool is_new = !sessions.contains(player);
    if (is_new) {
      auto token = TRY(open_session(player, still_wanted));
      sessions[player] = std::move(token);
    }

    auto request = backend_request("POST", path, sessions[player]);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body;
    auto response = TRY(send(std::move(request)));

    if (response.status == 401) sessions.erase(player);
    if (response.status == 401 && !is_new) continue;
    TRY(describe_backend_error(response));
    return std::move(response.body);
  }
}

Result<std::string> Backend::post_as_selected(Sessions& sessions, Uuid account, std::string_view path,
                                              const std::string& body) {
  TRY(check_selected(account));
  if (closing_.stop_requested()) return fail("Launcher is closing");
  return post(sessions, account, path, body, [&] { return check_selected(account).has_value(); });
}

Result<std::string> Backend::open_session(Uuid player, const StillWanted& still_wanted) {
  // A backend that is down should cost no refresh of the sign-in.
  TRY(fetch_online_count());
  const auto game = TRY(accounts_.lock()->restore_session_for_account(player));
  const auto response = TRY(send(backend_request("POST", "/session", game.access_token)));
  TRY(describe_backend_error(response));

  const auto grant = json::read<Grant>(response.body);
  if (!grant || grant->player != player || !is_hex(grant->token, 64)) return fail("Invalid backend session");
  // Opening takes several requests, during which the player may have left. The backend already
  // holds the new session by now, so it is ended here rather than dropped.
  if (closing_.stop_requested() || !still_wanted()) {
    end_session(grant->token);
    return fail("The account is no longer active");
  }
  return grant->token;
}

void Backend::end_session(std::string_view token) const {
  auto request = backend_request("DELETE", "/session", token);
  request.timeout = 3s;
  // Goes to client_ directly, not through send, which would attach closing_ and so stop this
  // request during closing, just when it is needed.
  client_.send(request).ignore();
}

Result<> Backend::check_selected(Uuid account) const {
  // With no account selected the comparison is false too, so that also fails.
  return accounts_.lock()->active_player() == account ? Result<>() : fail("The selected account changed");
}

std::set<Uuid> Backend::present_players() const {
  std::set<Uuid> players;
  if (const auto selected = accounts_.lock()->active_player()) players.insert(*selected);
  for (const auto& game : games_.game_sessions()) players.insert(game.player_id);
  return players;
}

/// Of several games, one with a modpack says the most.
social::Presence Backend::presence_of(Uuid player) const {
  social::Presence presence;
  for (const auto& game : games_.game_sessions()) {
    if (game.player_id != player) continue;
    // A later game replaces an earlier one only while no modpack is known: for games with none,
    // pack A and pack B, in that order, the result is A. Without a game, playing stays empty.
    if (!presence.playing || !presence.playing->modpack) presence.playing = social::Playing{game.modpack};
  }
  return presence;
}

}  // namespace velmor
