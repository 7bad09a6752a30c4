// What whoever ships the launcher decides. The values live in one generated source file, so that another
// configuration is only a relink. An empty value switches its feature off.
#pragma once

#include <string_view>

namespace velmor {

inline constexpr std::string_view product_name = "Project Velmor";
inline constexpr std::string_view product_identifier = "dar.uradorediviro.vezezide";

struct BuildSettings {
  std::string_view version;
  std::string_view backend_host;
  std::string_view update_host;
  std::string_view update_public_key;
  std::string_view curseforge_api_key;
  std::string_view sign_in_client_id;
  std::string_view sign_in_title_id;
};

extern const BuildSettings build_settings;

}  // namespace velmor
