/*
 * Makes releases that differ in a field or two and checks what choose_mod_update offers and lists
 * for an installed one. The first test is about the single release offered, which depends on date
 * and stability. The second is about the wider list a player may pick from, and compares the whole
 * result as JSON, so order and field names count too.
 */
#include "catalog/mod_update.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

// The name and the version number differ on purpose, so that a label shows which of the two it was
// taken from.
Version release(std::string id, std::string type, std::string published) {
  return {
      .id = id,
      .project_id = "mod",
      .name = "Name of " + id,
      .version_number = "v" + id,
      .game_versions = {"1.21.1"},
      .loaders = {"fabric"},
      .files = {{.filename = "mod.jar"}},
      .version_type = std::move(type),
      .date_published = std::move(published),
  };
}

std::optional<ModUpdate> update_of(const Version& installed, const std::vector<Version>& listed) {
  return choose_mod_update("mod.jar", installed, listed, "1.21.1", "fabric");
}

TEST(ModUpdate, OffersTheNewestThatIsAsStable) {
  // Dates are compared as moments, not as text: 12:00+02:00 is 10:00 UTC, so "beta" is older than
  // "later-beta" at 11:00 UTC although its text sorts after it.
  const std::vector listed{
      release("stable", "release", "2025-02-01T00:00:00Z"),
      release("alpha", "alpha", "2025-04-01T00:00:00Z"),
      release("beta", "beta", "2025-03-01T12:00:00+02:00"),
      release("later-beta", "beta", "2025-03-01T11:00:00Z"),
  };
  // An installed release with no type is held to the same standard as a stable one.
  for (const auto& [type, offered] :
       {std::pair{"release", "stable"}, {"", "stable"}, {"beta", "later-beta"}, {"alpha", "alpha"}}) {
    EXPECT_EQ(update_of(release("old", type, "2025-01-01T00:00:00Z"), listed).value().to, offered);
  }
  EXPECT_FALSE(update_of(listed.front(), listed)) << "only less stable releases are newer";
  EXPECT_FALSE(update_of(release("old", "alpha", "2025-01-01"), listed)) << "its own date is unknown";
}

TEST(ModUpdate, ListsOnlyReleasesThatCanReplaceTheInstalledOne) {
  // Six copies that would fit, each then spoilt in one way: another project, another loader, no
  // file, a primary file that is not a jar, the same moment as the installed release (02:00+02:00
  // is 00:00 UTC), and the installed id itself.
  std::vector listed(6, release("unfit", "release", "2025-03-01T00:00:00Z"));
  listed[0].project_id = "other";
  listed[1].loaders = {"forge"};
  listed[2].files.clear();
  listed[3].files.push_back({.filename = "mod.zip", .primary = true});
  listed[4].date_published = "2025-01-01T02:00:00+02:00";
  listed[5].id = "1";
  listed.push_back(release("2", "release", "2025-02-01T00:00:00Z"));
  listed.push_back(release("3", "beta", "2025-02-02T00:00:00Z"));
  // Without a version number the label falls back to the name, hence "Name of 3" below.
  listed.back().version_number.clear();

  EXPECT_EQ(
      must(json::write(update_of(release("1", "release", "2025-01-01T00:00:00Z"), listed))),
      R"({"filename":"mod.jar","from":"1","to":"2","current":"v1","available":"v2","versions":[)"
      R"({"id":"3","label":"Name of 3","version_type":"beta"},{"id":"2","label":"v2","version_type":"release"}]})");
}

}  // namespace
}  // namespace velmor
