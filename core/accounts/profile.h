// A player's own game profile, and the session that proves it is theirs.
#pragma once

#include <vector>

#include "accounts/skin.h"
#include "net/http.h"

namespace velmor {

struct AccountView {
  std::string name;
  /// As the profile service writes it. The page hands it back, and it is compared as text.
  std::string uuid;
  std::optional<SkinView> skin;
  std::vector<CapeView> capes;
};

VELMOR_JSON_CODEC(AccountView);

/// Has no JSON form: the token never reaches a file or the page.
struct AccountSession {
  Uuid player;
  AccountView profile;
  std::string access_token;
  Time expires;
};

/// `path` is empty or begins with "/".
std::string profile_service_url(std::string_view path = {});

/// Reads an answer of the profile service. Textures that lie on a foreign host are left out.
Result<AccountView> read_game_profile(std::string_view body);

/// `request` with `token` as its credential.
HttpRequest with_bearer(HttpRequest request, std::string_view token);

}  // namespace velmor
