// Changing a player's skin or cape at the profile service. What the service would refuse is refused here, unsent.
#pragma once

#include <variant>

#include "accounts/profile.h"

namespace velmor {

namespace wardrobe {

/// Wears a skin that is already on the texture host.
struct Texture {
  SkinView skin;
};

/// Shows an owned cape, or none.
struct Cape {
  std::optional<Uuid> id;
};

/// Uploads a skin.
struct Skin {
  SkinModel model = SkinModel::classic;
  json::Bytes png;
};

}  // namespace wardrobe

using WardrobeChange = std::variant<wardrobe::Texture, wardrobe::Cape, wardrobe::Skin>;

template <>
inline constexpr auto json::fields<wardrobe::Texture> = json::record("Texture",  //
                                                                     json::field<&wardrobe::Texture::skin>("skin"));
template <>
inline constexpr auto json::fields<wardrobe::Cape> = json::record("Cape", json::field<&wardrobe::Cape::id>("id"));
template <>
inline constexpr auto json::fields<wardrobe::Skin> = json::record("Skin",  //
                                                                  json::field<&wardrobe::Skin::model>("model"),
                                                                  json::field<&wardrobe::Skin::png>("png"));
template <>
inline constexpr auto json::tagged<WardrobeChange> = json::tags("WardrobeChange", "kind", "texture", "cape", "skin");

/// Gives the profile as it is after the change.
Result<AccountView> change_appearance(const HttpClient& http, const AccountSession& session,
                                      const WardrobeChange& change);

/// Notes in `recent`, newest first, that the skin `worn` took the place of `replaced`.
void note_replaced_skin(std::vector<SkinView>& recent, const std::optional<SkinView>& replaced,
                        const std::optional<SkinView>& worn);

}  // namespace velmor
