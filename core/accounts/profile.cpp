/*
 * Turns the profile service's JSON into an AccountView and builds the addresses and credentials
 * for requests to that service. An answer must name a player to be accepted, while single skins
 * and capes that cannot be used are dropped without failing the whole. The functions hold no
 * state.
 */
#include "accounts/profile.h"

#include "json/value.h"
#include "net/hosts.h"

namespace velmor {

// Capes may be absent from the JSON that is read; the other fields have no such default.
template <>
inline constexpr auto json::fields<AccountView> = json::record("AccountView",  //
                                                               json::field<&AccountView::name>("name"),
                                                               json::field<&AccountView::uuid>("uuid"),
                                                               json::field<&AccountView::skin>("skin"),
                                                               json::field<&AccountView::capes>("capes").defaulted());
VELMOR_JSON_RECORD(AccountView);

namespace {

bool is_active(const json::Value& texture) { return json::text_at(texture, "state") == "ACTIVE"; }

// The first skin that is both active and has an acceptable address wins; a bad address on an
// active skin does not end the search.
std::optional<SkinView> active_skin(const json::Array& skins) {
  for (const auto& skin : skins) {
    const auto url = parse_texture_url(json::text_at(skin, "url"));
    if (!url || !is_active(skin)) continue;
    const bool is_slim = equals_ignoring_ascii_case(json::text_at(skin, "variant"), "slim");
    return SkinView{*url, is_slim ? SkinModel::slim : SkinModel::classic};
  }
  return std::nullopt;
}

// Inactive capes stay in the list with their flag unset, unlike skins. A cape without a valid id
// or address is skipped.
std::vector<CapeView> owned_capes(const json::Array& listed) {
  std::vector<CapeView> capes;
  for (const auto& cape : listed) {
    const auto id = Uuid::parse(json::text_at(cape, "id"));
    const auto url = parse_texture_url(json::text_at(cape, "url"));
    if (!id || !url) continue;
    const auto alias = json::text_at(cape, "alias");
    capes.push_back({*id, std::string(trim(alias).empty() ? "Minecraft cape" : alias), *url, is_active(cape)});
  }
  return capes;
}

}  // namespace

std::string profile_service_url(std::string_view path) {
  return https_url(hosts::game_services, fmt::format("/minecraft/profile{}", path));
}

Result<AccountView> read_game_profile(std::string_view body) {
  const auto profile = TRY(json::read<json::Value>(body));
  const auto id = json::text_at(profile, "id");
  const auto name = json::text_at(profile, "name");
  // The id is parsed only to check it, and the view keeps the service's own text.
  if (!Uuid::parse(id) || name.empty()) return fail("The profile names no player");
  return AccountView{std::string(name),
                     std::string(id),
                     active_skin(json::elements(json::at(profile, "skins"))),
                     owned_capes(json::elements(json::at(profile, "capes")))};
}

// Adds the header without looking for an earlier one, so `request` should not carry an
// Authorization header yet.
HttpRequest with_bearer(HttpRequest request, std::string_view token) {
  request.headers.emplace_back("Authorization", fmt::format("Bearer {}", token));
  return request;
}

}  // namespace velmor
