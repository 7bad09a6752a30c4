// The friends list and its changes. The backend and the page use the same JSON forms.
#pragma once

#include <variant>

#include "accounts/players.h"
#include "game/game_session.h"

namespace velmor {

namespace social {

enum class PresenceStatus { online, busy, invisible };

struct Playing {
  std::optional<PlayingPack> modpack;
};

struct Presence {
  std::optional<Playing> playing;
};

struct Privacy {
  /// Shown as online to friends, and counted.
  bool visible = false;
  /// Open to friend requests.
  bool requests = false;
};

struct Contact {
  Uuid id;
  std::string name;
  bool online = false;
  bool busy = false;
  std::optional<Playing> playing;
  std::optional<std::int64_t> playing_seconds;
};

struct Snapshot {
  Privacy privacy;
  std::optional<PresenceStatus> availability;
  std::vector<Contact> friends;
  std::vector<Player> incoming;
  std::vector<Player> outgoing;
  std::vector<Player> blocked;
  std::int64_t online = 0;
};

struct Request {
  std::string name;
};

enum class Verb { accept, decline, cancel, remove, block, unblock };

template <Verb>
struct PlayerAction {
  Uuid player;
};

struct SetPrivacy {
  bool visible = false;
  bool requests = false;
};

struct SetAvailability {
  PresenceStatus status = PresenceStatus::online;
};

struct Action {
  using Kind = std::variant<Request, PlayerAction<Verb::accept>, PlayerAction<Verb::decline>,
                            PlayerAction<Verb::cancel>, PlayerAction<Verb::remove>, PlayerAction<Verb::block>,
                            PlayerAction<Verb::unblock>, SetPrivacy, SetAvailability>;
  Kind kind;
};

}  // namespace social

VELMOR_JSON_CODEC(social::Presence);
VELMOR_JSON_CODEC(social::Snapshot);
VELMOR_JSON_CODEC(social::Action);

}  // namespace velmor
