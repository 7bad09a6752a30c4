// Friends and presence. An account's game credential is traded once for a backend session, whose token then serves
// every request. Its lock is held across requests, and is taken before the account lock.
#pragma once

#include <map>

#include "accounts/account_store.h"
#include "base/guarded.h"
#include "social/backend_client.h"
#include "social/friends.h"

namespace velmor {

class ProcessHost;

class Backend {
 public:
  /// `closing` ends every wait, and refuses new work.
  Backend(Guarded<AccountStore>& accounts, const ProcessHost& games, std::stop_token closing);

  /// Needs no account and takes no lock.
  Result<std::int64_t> fetch_online_count() const;

  /// These two serve the selected account only.
  Result<social::Snapshot> fetch_social_snapshot(Uuid account);
  Result<> apply_social_action(Uuid account, const social::Action& action);

  /// Reports the selected account and those that are playing, and ends the sessions of all others.
  Result<> sync_presence();
  /// Waits only briefly for the backend, which drops a silent session in time anyway.
  void close_backend_sessions();

 private:
  /// The session token of each player.
  using Sessions = std::map<Uuid, std::string>;
  using StillWanted = std::function<bool()>;

  Result<HttpResponse> send(HttpRequest request) const;
  Result<std::string> post(Sessions& sessions, Uuid player, std::string_view path, const std::string& body,
                           const StillWanted& still_wanted);
  Result<std::string> post_as_selected(Sessions& sessions, Uuid account, std::string_view path,
                                       const std::string& body);
  Result<std::string> open_session(Uuid player, const StillWanted& still_wanted);
  void end_session(std::string_view token) const;

  Result<> check_selected(Uuid account) const;
  std::set<Uuid> present_players() const;
  social::Presence presence_of(Uuid player) const;

  BackendClient client_{"ZaviruvEzodov/Backend"};
  Guarded<AccountStore>& accounts_;
  const ProcessHost& games_;
  std::stop_token closing_;
  Guarded<Sessions> sessions_;
};

}  // namespace velmor
