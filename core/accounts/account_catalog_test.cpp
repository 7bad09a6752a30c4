/*
 * Feeds load_account_catalog files that it must refuse, and checks both how the refusal begins and
 * that the text on disk is unchanged.
 */
#include "accounts/account_catalog.h"

#include "support/support.h"

namespace velmor {
namespace {

using testing::StartsWith;

TEST(AccountCatalog, RefusesAFileThatItCannotTrustAndLeavesItAlone) {
  const test::Sandbox sandbox;
  // Saving the same entry twice gives a well-formed file with a duplicate key, whose text becomes
  // the first case below.
  const CatalogEntry entry{Uuid::random(), {"Aspen", Uuid::random().plain_text()}};
  test::must(save_account_catalog(sandbox.path(), {.accounts = {entry, entry}}));

  const std::pair<std::string, std::string> cases[] = {
      {test::file_text(sandbox / "accounts.json"), "Invalid saved account catalog"},
      {R"({"schema":2,"accounts":"of another shape"})", "Unsupported account catalog"},
      {R"({"schema":1,"accounts":[)", "Invalid saved account catalog"},
  };
  for (const auto& [text, refusal] : cases) {
    const auto file = test::put_file(sandbox / "accounts.json", text);
    EXPECT_THAT(test::outcome(load_account_catalog(sandbox.path())), StartsWith(refusal));
    EXPECT_EQ(test::file_text(file), text);
  }
}

}  // namespace
}  // namespace velmor
