/*
 * Checks which digests scan_installed_mods hands to the identify callback. The managed mods exist
 * only as records, and the callback stores its argument and knows no release, so what comes back
 * stems from the records alone.
 */
#include "content/install/installed_mods.h"

#include "content/inventory/hash_cache.h"
#include "net/verification.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(InstalledMods, OnlyEnabledCurseForgeJarsAreIdentified) {
  Sandbox home;
  const auto data = home / "data";
  const auto instance = new_instance("A", home / "game");
  // Left empty, so no unmanaged jar adds a digest of its own.
  must(os::create_directories(instance.directory / "mods"));
  VerificationStore store{data};
  VerificationCache verification(store, Verify::changed_files);
  ContentHashCache hash_cache;

  // As long as a real SHA-512 in hex; the differing letters show which mod was asked about.
  const std::string enabled(128, 'a');
  const std::string disabled(128, 'b');
  const std::vector<ManagedMod> managed{
      {Version{.id = "cf:1", .project_id = "cf:10"}, "enabled.jar", enabled},
      {Version{.id = "cf:2", .project_id = "cf:20"}, "disabled.jar.disabled", disabled},
      {Version{.id = "mr1", .project_id = "mr"}, "modrinth.jar", std::string(128, 'c')},
  };
  std::vector<std::string> asked;
  const auto releases = must(scan_installed_mods(
      instance, data, managed, verification, hash_cache, [&](const std::vector<std::string>& hashes) {
        asked = hashes;
        return Result<std::map<std::string, Version>>(std::map<std::string, Version>{});
      }));

  EXPECT_THAT(asked, ElementsAre(enabled));
  ASSERT_EQ(releases.size(), 1u);
  // The Modrinth mod is returned from its record without being asked about.
  EXPECT_EQ(releases.front().id, "mr1");
}

}  // namespace
}  // namespace velmor
