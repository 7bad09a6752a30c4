// Who is playing what, as friends may be told.
#pragma once

#include "instances/instance.h"

namespace velmor {

struct PlayingPack {
  std::string name;
  std::optional<std::string> icon_url;

  bool operator==(const PlayingPack&) const = default;
};

VELMOR_JSON_CODEC(PlayingPack);

/// None for an instance that is not linked to a modpack.
std::optional<PlayingPack> playing_pack_of(const Instance& instance);

/// Open from the start of a game's process to its end.
struct GameSession {
  Uuid instance_id;
  Uuid player_id;
  std::optional<PlayingPack> modpack;
};

}  // namespace velmor
