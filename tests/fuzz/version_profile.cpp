// A version profile as the game's service and the loaders publish it, with a loader's profile merged into it, and a
// Maven repository's list of versions. The input holds the profile, the loader's profile and the list, apart at NUL
// bytes.
#include "fuzz_input.h"
#include "install/loaders/maven_versions.h"
#include "install/profile/metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const auto [profile_text, loader_text, maven_xml] = fuzz::pieces<3>(fuzz::bytes_of(data, size));
  const Platform platform{"linux", "x86_64", "6.1.0"};
  const Placeholders placeholders{{"auth_player_name", "Player"}, {"version_name", "1.21"}, {"game_directory", "."}};
  const Features features{"has_custom_resolution"};

  if (auto profile = json::read<json::Value>(profile_text)) {
    for (const auto& library : json::elements(json::at(*profile, "libraries"))) {
      (void)library_key(library);
      (void)evaluate_rules(library, platform, features);
      if (const auto name = json::as_text(json::at(library, "name"))) (void)library_path_from_name(*name);
    }
    const auto& arguments = json::at(*profile, "arguments");
    (void)expand_version_arguments(json::at(arguments, "game"), platform, placeholders, features);
    (void)expand_version_arguments(json::at(arguments, "jvm"), platform, placeholders, features);
    if (const auto loader = json::read<json::Value>(loader_text)) {
      (void)merge_loader_profile(std::move(*profile), *loader);
    }
  }
  if (auto versions = read_maven_versions(maven_xml)) {
    auto kept = keep_loader_versions_with_prefix(std::move(*versions), "1.21-");
    sort_newest_first(kept, "1.21");
    (void)mark_forge_versions(kept, "1.21", json::Value{});
  }
  return 0;
}
