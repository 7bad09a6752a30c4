/*
 * Checks which downloads are hashed ahead of time, and that the later check reuses a result for a
 * file that matched but hashes a mismatching one again.
 */
#include "install/file_workers.h"

#include "base/digest.h"
#include "net/verification.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

TEST(ReadAhead, SparesTheLaterCheckOfAFileThatMatchesAndLeavesTheRestToIt) {
  const Sandbox sandbox;
  VerificationStore store(sandbox.path());
  const auto run = must(load_verification_cache(store, Verify::everything));
  const NetClient client{.verification = run};
  const auto good = put_file(sandbox / "good", "good");
  const auto bad = put_file(sandbox / "bad", "bad");
  const auto sha1 = hex_digest(Algorithm::sha1, "good");
  // The first two entries are hashed. The third gives a size of 5 for a file of 4 bytes, the
  // fourth has no file, and the fifth has no usable digest.
  const std::vector<Download> files{{.path = good, .digest = " " + sha1, .size = 4},
                                    {.path = bad, .digest = sha1},
                                    {.path = good, .digest = sha1, .size = 5},
                                    {.path = sandbox / "missing", .digest = sha1},
                                    {.path = good, .digest = "not a digest"}};

  // With the flag already set, no file is read at all.
  const std::atomic<bool> stop = true;
  read_ahead(client, files, stop);
  EXPECT_EQ(run->hashed(), 0u);
  read_ahead(client, files, false);
  EXPECT_EQ(run->hashed(), 2u);

  EXPECT_TRUE(must(run->verify_file_checksum(good, sha1)));
  EXPECT_EQ(run->hashed(), 2u);
  // A mismatch is not remembered, so this check reads the file itself and the count goes from 2 to
  // 3.
  EXPECT_FALSE(must(run->verify_file_checksum(bad, sha1)));
  EXPECT_EQ(run->hashed(), 3u);
}

}  // namespace
}  // namespace velmor
