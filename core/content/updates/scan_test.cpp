#include "content/updates/scan.h"

#include "content/inventory/hash_cache.h"
#include "content/scan.h"
#include "net/verification.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

// Other work may remove a file between the listing of the mods folder and its reading, as a removal or the deletion
// of the instance does. Such a file is no longer installed; a file that is still there but cannot be read is reported.
TEST(ModScan, PassesOverAFileThatWentAwayAfterTheListing) {
  const Sandbox home;
  const auto data = home / "data";
  auto instance = new_instance("A", home / "game");
  const auto kept = put_file(instance.directory / "mods/kept.jar", "kept");
  const std::vector<ContentFileEntry> listed{
      {kept, "kept.jar", false},
      {instance.directory / "mods/gone.jar", "gone.jar", false},
  };
  NetClient net;
  VerificationStore verification(data);
  ContentHashCache hashes;
  std::vector<std::string> asked;
  const PlanningServices services{data, net, verification, hashes, [&](const std::vector<std::string>& wanted) {
                                    asked = wanted;
                                    return Result<std::map<std::string, Version>>();
                                  }};

  const auto scan = must(scan_mods_for_update(services, instance, listed));
  EXPECT_EQ(scan.unmatched, std::vector<std::string>{"kept.jar"});
  EXPECT_EQ(asked.size(), 1);

  // A link of the player's, here one whose target is missing, is no mod of the launcher's to update.
  std::filesystem::create_symlink(home / "nowhere", instance.directory / "mods/gone.jar");
  const auto with_link = must(scan_mods_for_update(services, instance, listed));
  EXPECT_EQ(with_link.unmatched, std::vector<std::string>{"kept.jar"});
}

}  // namespace
}  // namespace velmor
