/*
 * Checks and rewrites what comes from outside about skins: a texture address is reduced to its
 * https form, an upload is judged by its size and header, and a skin's name is made fit for a
 * file. The JSON records for both views are defined here too.
 */
#include "accounts/skin.h"

#include "base/encoding.h"
#include "files/png.h"
#include "net/hosts.h"
#include "net/url.h"

namespace velmor {

template <>
inline constexpr auto json::fields<SkinView> = json::record("SkinView",  //
                                                            json::field<&SkinView::url>("url"),
                                                            json::field<&SkinView::model>("model"));
VELMOR_JSON_RECORD(SkinView);

template <>
inline constexpr auto json::fields<CapeView> = json::record("CapeView",  //
                                                            json::field<&CapeView::id>("id"),
                                                            json::field<&CapeView::name>("name"),
                                                            json::field<&CapeView::url>("url"),
                                                            json::field<&CapeView::active>("active"));
VELMOR_JSON_RECORD(CapeView);

std::optional<std::string> parse_texture_url(std::string_view text) {
  constexpr std::string_view folder = "/texture/";
  const auto url = Url::parse(text);
  // Plain http is let through because the result is rebuilt as https below.
  if (!url || (url->scheme != "https" && url->scheme != "http") || url->host != hosts::game_textures) return {};
  if (url->has_credentials || url->port || url->query || url->fragment || !url->path.starts_with(folder)) return {};

  const auto name = without_prefix(url->path, folder);
  // A slash or a dot is no hex digit, so a name that passes cannot lead into another folder.
  if (name.empty() || name.size() > 64 || !is_hex(name, name.size())) return {};
  return https_url(hosts::game_textures, url->path);
}

Result<> validate_skin_png(std::string_view png, SkinModel model) {
  const auto size = png_size(png);
  const bool is_legacy = size == PngSize{64, 32};
  // A header that cannot be read has no size, equals neither of the two and is refused here.
  if (png.size() > max_skin_png_size || (size != PngSize{64, 64} && !is_legacy)) {
    return fail("Choose a 64 × 64 or 64 × 32 Minecraft skin PNG");
  }
  if (is_legacy && model == SkinModel::slim) return fail("Legacy 64 × 32 skins require the Classic model");
  return {};
}

std::string suggest_skin_file_name(std::string_view name) {
  constexpr std::string_view reserved = R"(<>:"/\|?*)";
  std::string stem;
  // Takes one whole character at a time, so a multi-byte one is never split; the limit is 64
  // characters, not bytes.
  for (auto rest = first_characters(name, 64); !rest.empty();) {
    const auto character = first_characters(rest, 1);
    stem += contains_control_character(character) || reserved.contains(character) ? "_" : character;
    rest.remove_prefix(character.size());
  }
  // Leading and trailing spaces and dots go after the replacement: `../a` becomes `.._a` and then
  // `_a`. When nothing else is left both searches find nothing, the stem ends up empty and "skin"
  // stands in.
  stem.erase(0, stem.find_first_not_of(" ."));
  stem.erase(stem.find_last_not_of(" .") + 1);
  return (stem.empty() ? "skin" : stem) + ".png";
}

}  // namespace velmor
