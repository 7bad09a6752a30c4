// What anyone may ask about a player: the name, the id and the published skin. No account is involved.
#pragma once

#include "accounts/skin.h"
#include "net/http.h"

namespace velmor {

struct Player {
  Uuid id;
  std::string name;
};

VELMOR_JSON_CODEC(Player);

/// None when no Java player has that name.
Result<std::optional<Player>> lookup_player_by_name(const HttpClient& http, std::string_view name);
/// None when the player has published no skin.
Result<std::optional<SkinView>> fetch_session_profile(const HttpClient& http, Uuid player);
Result<SkinView> lookup_skin_by_name(const HttpClient& http, std::string_view name);

/// The bytes of the PNG file.
Result<std::string> fetch_skin_texture(const HttpClient& http, const SkinView& skin);

}  // namespace velmor
