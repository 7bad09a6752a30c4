/*
 * Builds one request from a wardrobe change, sends it with the session's token and gives back the
 * resulting profile. std::visit picks the request_for() overload for the kind of change, and each
 * overload refuses what it can judge locally before anything is sent. note_replaced_skin() stands
 * apart from this and only keeps the caller's list of earlier skins.
 */
#include "accounts/wardrobe.h"

#include <algorithm>

#include "json/value.h"

namespace velmor {
namespace {

constexpr std::size_t max_recent_skins = 11;

Result<HttpRequest> json_request(std::string method, std::string_view path, const json::Value& body) {
  auto text = TRY(json::write(body));
  auto request = HttpRequest::post_json(profile_service_url(path), std::move(text));
  // post_json() makes a POST; the cape change needs a PUT with the same kind of body.
  request.method = std::move(method);
  return request;
}

Result<HttpRequest> request_for(const wardrobe::Texture& change, const AccountView&) {
  // The address that is sent is the rebuilt https one, not the text that came in.
  const auto url = parse_texture_url(change.skin.url);
  if (!url) return fail("Invalid Minecraft skin texture");
  return json_request("POST", "/skins", json::Object{{"url", *url}, {"variant", json::word_of(change.skin.model)}});
}

Result<HttpRequest> request_for(const wardrobe::Cape& change, const AccountView& profile) {
  // No id means that no cape is to be shown, which needs neither a body nor a look at the owned
  // capes.
  if (!change.id) return HttpRequest{"DELETE", profile_service_url("/capes/active")};
  if (std::ranges::find(profile.capes, *change.id, &CapeView::id) == profile.capes.end()) {
    return fail("This account does not own that cape");
  }
  return json_request("PUT", "/capes/active", json::Object{{"capeId", change.id->text()}});
}

Result<HttpRequest> request_for(const wardrobe::Skin& change, const AccountView&) {
  TRY(validate_skin_png(change.png.bytes, change.model));
  // The boundary must not occur in the image. A random UUID makes that as good as impossible,
  // without a search through the bytes.
  const auto boundary = Uuid::random().plain_text();
  auto body = fmt::format(
      "--{0}\r\n"
      "Content-Disposition: form-data; name=\"variant\"\r\n\r\n"
      "{1}\r\n"
      "--{0}\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n"
      "Content-Type: image/png\r\n\r\n"
      "{2}\r\n"
      "--{0}--\r\n",
      boundary,
      json::word_of(change.model),
      change.png.bytes);
  // The header must name the boundary without the two dashes that precede it in the body.
  const Headers headers{{"Content-Type", "multipart/form-data; boundary=" + boundary}};
  return HttpRequest{"POST", profile_service_url("/skins"), headers, std::move(body)};
}

// Asks for the whole profile, for when the answer to a change has no body.
Result<AccountView> reload_profile(const HttpClient& http, const AccountSession& session) {
  const auto response =
      TRY(http.send(with_bearer({.url = profile_service_url(), .timeout = 20s}, session.access_token)));
  TRY(response.require_success());
  return read_game_profile(response.body);
}

}  // namespace

Result<AccountView> change_appearance(const HttpClient& http, const AccountSession& session,
                                      const WardrobeChange& change) {
  auto request = TRY(std::visit([&](const auto& kind) { return request_for(kind, session.profile); }, change));
  request.timeout = 30s;
  const auto response = TRY(http.send(with_bearer(std::move(request), session.access_token)));
  if (!response.is_success()) return fail("Minecraft could not update your appearance (HTTP {})", response.status);

  // From here on the service has accepted the change, so a failure means only that the new profile
  // is not known, not that the old look remains.
  auto profile = TRY(response.body.empty()
                         ? reload_profile(http, session).context("Reloading your updated Minecraft profile")
                         : read_game_profile(response.body).context("Minecraft returned an invalid updated profile"));
  // Guards the caller against taking another account's profile for this one.
  if (profile.uuid != session.profile.uuid) return fail("Minecraft returned a different profile");
  return profile;
}

void note_replaced_skin(std::vector<SkinView>& recent, const std::optional<SkinView>& replaced,
                        const std::optional<SkinView>& worn) {
  // Skins are equal only if both address and model are, so a change of model alone counts as a
  // replacement. Two absent skins are equal as well.
  if (replaced == worn) return;
  // The replaced skin is removed before it is put at the head, so it moves up instead of standing
  // there twice. An absent skin equals no entry.
  std::erase_if(recent, [&](const SkinView& skin) { return skin == replaced || skin == worn; });
  if (replaced) recent.insert(recent.begin(), *replaced);
  if (recent.size() > max_recent_skins) recent.resize(max_recent_skins);
}

}  // namespace velmor
