/*
 * Checks on a real folder when prepare_native_cache keeps what it built and when it builds anew.
 * The fixture prepares the cache once before a test's body starts, so a test begins with a valid
 * folder and receipt. Each change is then followed by another prepare, and the folder's inode
 * tells whether it was replaced.
 */
#include "install/native_cache.h"

#include "net/verification.h"
#include "support/support.h"

namespace velmor {
namespace {

using test::must;
using testing::ElementsAre;

class NativeCache : public testing::Test {
 protected:
  Result<Path> prepare() {
    // A full check would rebuild every time, so the expectations that the folder is kept need
    // Verify::changed_files.
    const NetClient launching{.verification = must(load_verification_cache(store, Verify::changed_files))};
    return prepare_native_cache(launching, sandbox / "natives", profile, java, std::span(&archive, 1));
  }

  /// Whether the folder that was there is gone.
  bool is_rebuilt() {
    // The path stays the same, so the inode must be read before prepare. The new folder is staged
    // while the old one still exists and therefore gets another inode.
    const auto before = must(os::file_info(current)).inode;
    must(prepare());
    EXPECT_THAT(test::names_in(current), ElementsAre("lib.so"));
    EXPECT_EQ(test::file_text(current / "lib.so"), "code");
    return must(os::file_info(current)).inode != before;
  }

  test::Sandbox sandbox;
  VerificationStore store{sandbox.path()};
  VersionProfile profile = json::Object{{"id", "1.8.9"}};
  Java java{.major = 8};
  NativeArchive archive{test::put_zip(sandbox / "a.jar", {{"lib.so", "code"}, {"META-INF/A", ""}}), {"META-INF/"}};
  // Must stay the last member: its initializer calls prepare, which uses the members above.
  Path current = must(prepare());
};

TEST_F(NativeCache, IsKeptUntilAFileOrAnInputChanges) {
  EXPECT_FALSE(is_rebuilt());
  test::put_file(current / "planted.so", "");
  EXPECT_TRUE(is_rebuilt());
  test::put_file(current / "lib.so", "other code");
  EXPECT_TRUE(is_rebuilt());
  java.major = 17;
  EXPECT_TRUE(is_rebuilt());
  EXPECT_FALSE(is_rebuilt());
  // A receipt that was written since, for other inputs, is read again.
  const auto receipt = sandbox / "natives/complete-v1.json";
  const auto text = test::file_text(receipt);
  ASSERT_TRUE(text.contains("\"java_major\":17"));
  test::put_file(receipt, replace_all(text, "\"java_major\":17", "\"java_major\":18"));
  EXPECT_TRUE(is_rebuilt());
  EXPECT_FALSE(is_rebuilt());
}

TEST_F(NativeCache, RefusesAnArchiveThatLeavesItsFolder) {
  archive.path = test::put_zip(sandbox / "b.jar", {{"../planted.so", "code"}});
  EXPECT_EQ(test::outcome(prepare()), "Unsafe artifact path: ../planted.so");
  // The archive fails while it is being unpacked into staging, before the old folder is removed,
  // so the earlier cache survives and no staging folder is left.
  EXPECT_THAT(test::names_in(sandbox / "natives"), ElementsAre("complete-v1.json", "current"));
}

}  // namespace
}  // namespace velmor
