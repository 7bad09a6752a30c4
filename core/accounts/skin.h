// Skins and capes. Their addresses and images come from the page and from other players' profiles, so both are checked
// before anything is fetched, uploaded or saved.
#pragma once

#include <optional>
#include <string>

#include "json/json.h"

namespace velmor {

enum class SkinModel { classic, slim };

template <>
inline constexpr auto json::words<SkinModel> = std::array{"classic", "slim"};

struct SkinView {
  std::string url;
  SkinModel model = SkinModel::classic;

  bool operator==(const SkinView&) const = default;
};

VELMOR_JSON_CODEC(SkinView);

struct CapeView {
  Uuid id;
  std::string name;
  std::string url;
  bool active = false;
};

VELMOR_JSON_CODEC(CapeView);

inline constexpr std::size_t max_skin_png_size = 1 << 20;

/// The https form of an address on the game's texture host; none for any other text.
std::optional<std::string> parse_texture_url(std::string_view text);

/// Looks only at the size and the header.
Result<> validate_skin_png(std::string_view png, SkinModel model);

/// A file name for a skin called `name` that is valid on every system.
std::string suggest_skin_file_name(std::string_view name);

}  // namespace velmor
