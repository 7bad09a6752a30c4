/*
 * Looks players up by name or id over HTTP and downloads their published skins. A name is first
 * turned into an id, the id then leads to a session profile, and the skin's address lies inside a
 * base64 document in that profile. Both lookups go through fetch_player_document, which sorts the
 * HTTP statuses, so their callers only tell a document from none. Nothing is kept between calls.
 */
#include "accounts/players.h"

#include <algorithm>

#include "accounts/profile.h"
#include "base/encoding.h"
#include "json/value.h"
#include "net/hosts.h"

namespace velmor {

template <>
inline constexpr auto json::fields<Player> = json::record("Player",  //
                                                          json::field<&Player::id>("id"),
                                                          json::field<&Player::name>("name"));
VELMOR_JSON_RECORD(Player);

namespace {

// Besides sparing a useless request, this lets the name go into the URL path unescaped. A name of
// 16 characters passes, one of 17 does not.
bool is_username(std::string_view name) {
  const auto is_allowed = [](char c) { return is_ascii_alphanumeric(c) || c == '_'; };
  return !name.empty() && name.size() <= 16 && std::ranges::all_of(name, is_allowed);
}

/// None when the service knows no such player.
Result<std::optional<json::Value>> fetch_player_document(const HttpClient& http, std::string url) {
  const auto response = TRY(http.send({.url = std::move(url), .timeout = 12s, .body_limit = 1 << 20}));
  // An unknown player is a success without a value, so that callers can word that case themselves;
  // failures are left for lookups that gave no answer.
  if (response.status == 204 || response.status == 404) return std::optional<json::Value>();
  if (response.status == 429) return fail("Too many username lookups. Try again later.");
  if (response.status != 200) return fail("Minecraft couldn’t look up this player right now.");

  auto document = TRY(json::read<json::Value>(response.body).context("Minecraft returned an unreadable profile."));
  return std::optional(std::move(document));
}

/// `encoded` is the value of a profile's "textures" property: a JSON document in base64.
Result<std::optional<SkinView>> read_published_skin(const json::Value& encoded) {
  // Text that is missing and text that is not base64 end in the same failure.
  const auto decoded = json::as_text(encoded).and_then(from_base64);
  if (!decoded) return fail("Invalid Minecraft texture data");
  const auto document = TRY(json::read<json::Value>(*decoded));
  const auto& textures = json::at(document, "textures");
  if (!textures.is_object()) return fail("Invalid Minecraft textures");
  // A player without a skin is an ordinary result. From here on, a SKIN entry that is there but
  // malformed is a failure.
  if (!textures.get_object().contains("SKIN")) return std::nullopt;

  const auto& skin = json::at(textures, "SKIN");
  const auto address = json::as_text(json::at(skin, "url"));
  if (!address) return fail("Invalid Minecraft skin texture");
  const auto url = parse_texture_url(*address);
  if (!url) return fail("Invalid Minecraft texture address");
  // Only the exact word "slim" selects the slim model; everything else counts as classic.
  const bool is_slim = json::text_at(json::at(skin, "metadata"), "model") == "slim";
  return SkinView{*url, is_slim ? SkinModel::slim : SkinModel::classic};
}

}  // namespace

Result<std::optional<Player>> lookup_player_by_name(const HttpClient& http, std::string_view name) {
  name = trim(name);
  if (!is_username(name)) return fail("Enter a Java username using letters, numbers or underscores.");
  const auto document = TRY(fetch_player_document(http, profile_service_url(fmt::format("/lookup/name/{}", name))));
  if (!document) return std::nullopt;

  auto player = TRY(from_json_value<Player>(*document).context("Invalid Minecraft player profile"));
  // The service may spell the name in its own case, so asking for "steve" and getting "Steve" is a
  // match, and the caller receives the service's spelling. An all-zero id is refused as no player.
  if (player.id == Uuid{} || !equals_ignoring_ascii_case(player.name, name)) {
    return fail("Minecraft returned a different player.");
  }
  return player;
}

Result<std::optional<SkinView>> fetch_session_profile(const HttpClient& http, Uuid player) {
  const auto url = https_url(hosts::game_sessions, "/session/minecraft/profile/" + player.plain_text());
  const auto document = TRY(fetch_player_document(http, url));
  // Here a missing player is a failure, because an empty result already means that the player has
  // no skin.
  if (!document) return fail("Minecraft could not find this player's profile.");

  const auto& properties = json::at(*document, "properties");
  if (!properties.is_array()) return fail("Invalid Minecraft profile properties");
  for (const auto& property : properties.get_array()) {
    if (json::text_at(property, "name") == "textures") return read_published_skin(json::at(property, "value"));
  }
  return std::nullopt;
}

Result<SkinView> lookup_skin_by_name(const HttpClient& http, std::string_view name) {
  const auto player = TRY(lookup_player_by_name(http, name));
  if (!player) return fail("No Java player found with that username.");
  const auto skin = TRY(fetch_session_profile(http, player->id));
  if (!skin) return fail("This player has no published skin.");
  return *skin;
}

Result<std::string> fetch_skin_texture(const HttpClient& http, const SkinView& skin) {
  const auto url = parse_texture_url(skin.url);
  if (!url) return fail("Invalid Minecraft texture address");

  std::string png;
  const auto collect = [&](const HttpResponse&, std::string_view block) {
    // Takes at most one byte beyond the limit. That byte is enough to show that the file is too
    // large, and the buffer cannot grow further however much is sent.
    png += block.substr(0, max_skin_png_size + 1 - png.size());
    return png.size() > max_skin_png_size ? validate_skin_png(png, skin.model) : Result<>();
  };
  const auto response = TRY(http.stream({.url = *url, .timeout = 15s}, collect));
  // The status comes before the image check, so that an error page is reported as an HTTP failure
  // and not as a bad PNG.
  TRY(response.require_success());
  TRY(validate_skin_png(png, skin.model));
  return png;
}

}  // namespace velmor
