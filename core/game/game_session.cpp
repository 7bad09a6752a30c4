/*
 * Derives from an instance the pack name and icon that others may see, and gives the pair its JSON
 * form.
 */
#include "game/game_session.h"

#include "net/url.h"

namespace velmor {

template <>
constexpr auto json::fields<PlayingPack> = json::record("PlayingPack",  //
                                                        json::field<&PlayingPack::name>("name"),
                                                        json::field<&PlayingPack::icon_url>("icon_url"))
                                               .closed();
VELMOR_JSON_RECORD(PlayingPack);

std::optional<PlayingPack> playing_pack_of(const Instance& instance) {
  constexpr std::size_t max_name_characters = 160;
  constexpr std::size_t max_icon_url_bytes = 2048;
  if (!instance.pack) return std::nullopt;
  // A name of blanks alone trims to nothing, which counts as having no pack.
  const auto name = first_characters(trim(instance.pack->name), max_name_characters);
  if (name.empty()) return std::nullopt;

  const auto& icon = instance.icon_url;
  // An icon that is too long or on a host that is not allowed is dropped alone; the name still
  // goes out.
  const bool may_show_icon = icon && icon->size() <= max_icon_url_bytes && is_allowed_download_host(*icon);
  return PlayingPack{std::string(name), may_show_icon ? icon : std::nullopt};
}

}  // namespace velmor
