/*
 * Checks that receipts spare reads without ever vouching for content that was not proved. Most
 * tests put small files holding "good" into a sandbox, let one run save its receipts, and then
 * look at the answers or the read count of a later run. The last two go through the local cache
 * and the downloader, which build on the same checks.
 */
#include "net/verification.h"

#include <algorithm>
#include <cctype>

#include "net/local_cache.h"
#include "net/net_client.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

const auto good_sha1 = hex_digest(Algorithm::sha1, "good");
const auto good_sha512 = hex_digest(Algorithm::sha512, "good");

class Verification : public testing::Test {
 protected:
  /// Checks the files in one run of a newly started launcher, and gives how many it read.
  std::uint64_t files_read(const std::vector<Path>& files, Verify depth = Verify::changed_files) {
    // A new store for each call has nothing in memory, so whatever spares a read must come from
    // the saved file.
    VerificationStore restarted(sandbox.path());
    VerificationCache run(restarted, depth);
    for (const auto& path : files) EXPECT_TRUE(must(run.verify_file_checksum(path, good_sha1))) << path;
    must(run.save());
    return run.hashed();
  }

  // The sandbox has to come first: the files and the store below are placed in it, and members are
  // initialized in the order of their declaration.
  const Sandbox sandbox;
  const Path a = put_file(sandbox / "a", "good");
  const Path b = put_file(sandbox / "b", "good");
  VerificationStore store{sandbox.path()};
};

TEST_F(Verification, ReadsOnlyWhatChanged) {
  // Three checks but two reads, as the second look at `a` is answered by the run's own entry.
  EXPECT_EQ(files_read({a, b, a}), 2);
  EXPECT_EQ(files_read({a, b}), 0);
  must(must(os::File::open_or_create(b)).set_modified(WallClock::now() - 1h));
  EXPECT_EQ(files_read({a, b}), 1);
  // The receipts on file match, yet a refresh reads both files once more. The repeated `a` again
  // costs nothing.
  EXPECT_EQ(files_read({a, b, a}, Verify::everything), 2);
}

TEST_F(Verification, AReceiptAnswersForItsDigestInEitherCaseAndForNoOther) {
  files_read({a});
  auto upper = good_sha1;
  std::ranges::transform(upper, upper.begin(), [](char c) { return char(std::toupper(c)); });
  auto other = good_sha1;
  // Still a well-formed SHA-1, but a wrong one, so it has to be answered by a read and not by the
  // checksum error.
  other.back() = other.back() == '0' ? '1' : '0';

  VerificationCache run(store, Verify::changed_files);
  EXPECT_TRUE(must(run.verify_file_checksum(a, upper)));
  EXPECT_EQ(run.hashed(), 0);
  EXPECT_FALSE(must(run.verify_file_checksum(a, other)));
  EXPECT_EQ(run.hashed(), 1);
}

TEST_F(Verification, ARefreshDisprovesAReceiptForGood) {
  files_read({a});
  const auto time = must(os::file_info(a)).modified;
  // "evil" is as long as "good" and gets the old modification time, so neither size nor time gives
  // the change away.
  must(must(os::File::open_or_create(put_file(a, "evil"))).set_modified(time));

  VerificationCache refresh(store, Verify::everything);
  EXPECT_FALSE(must(refresh.verify_file_checksum(a, good_sha1)));
  must(refresh.save());
  // A plain run would accept a matching receipt, so this shows that the refresh took it out of the
  // store.
  EXPECT_FALSE(must(VerificationCache(store, Verify::changed_files).verify_file_checksum(a, good_sha1)));
}

TEST_F(Verification, OnlyARefreshForgetsDeletedFilesWhetherItLookedAtThemOrNot) {
  const auto c = put_file(sandbox / "c", "good");
  files_read({a, b, c});
  must(os::remove_file(b));
  // Both receipts match, so this run has nothing to save and the deleted file stays on record.
  files_read({a, c});
  const auto known = [&](const Path& path) { return file_text(store.path()).contains(path.native()); };
  EXPECT_TRUE(known(b));

  VerificationCache refresh(store, Verify::everything);
  EXPECT_TRUE(must(refresh.verify_file_checksum(a, good_sha1)));
  // No `must` here: the missing file is a failure, not an answer of false. It gets no entry in the
  // run, so the sweep over the untouched paths has to remove it.
  EXPECT_FALSE(refresh.verify_file_checksum(b, good_sha1));
  EXPECT_TRUE(must(refresh.verify_file_checksum(c, good_sha1)));
  // This one was verified and has an entry, but has no state any more when the run is saved.
  must(os::remove_file(c));
  must(refresh.save());
  EXPECT_TRUE(known(a));
  EXPECT_FALSE(known(b) || known(c));
}

TEST_F(Verification, OverlappingRunsKeepEachOthersReceipts) {
  VerificationCache first(store, Verify::changed_files);
  VerificationCache second(store, Verify::changed_files);
  EXPECT_TRUE(must(first.verify_file_checksum(a, good_sha512)));
  EXPECT_TRUE(must(second.verify_file_checksum(a, good_sha1)));
  EXPECT_TRUE(must(second.verify_file_checksum(b, good_sha1)));
  // Both runs began with no receipts. The second save finds the first one's SHA-512 receipt for
  // `a`, which it never knew and so cannot have disproved, and keeps it beside its own.
  must(first.save());
  must(second.save());

  EXPECT_EQ(files_read({a, b}), 0);
  EXPECT_EQ(VerificationCache(store, Verify::changed_files).cached_sha512(a), good_sha512);
}

TEST_F(Verification, NeitherADamagedCacheNorAnOddFileSpoilsTheSave) {
  put_file(store.path(), "{damaged");
  // The byte FF never occurs in UTF-8, so this name cannot go into JSON. Its receipt is left out
  // while that of `a` is still saved.
  const auto odd_name = put_file(sandbox / "\xFF", "good");
  must(must(os::File::open_or_create(b)).set_modified(Time{} - 1h));
  EXPECT_EQ(files_read({a, b, odd_name}), 3);
  EXPECT_EQ(files_read({a}), 0);
}

TEST_F(Verification, TheOfficialFolderGivesOnlyProvenFiles) {
  const auto cache = sandbox / "cache";
  LocalCache official(sandbox / "official", cache);
  for (const auto* name : {"libraries/good.jar", "natives/good.jar"}) put_file(sandbox / "official" / name, "good");
  put_file(sandbox / "official/libraries/edited.jar", "evil");

  for (const auto* name :
       {"libraries/edited.jar", "libraries/absent.jar", "natives/good.jar", "libraries/../natives/good.jar"}) {
    EXPECT_FALSE(must(official.reuse_local_file(cache / name, good_sha1, {}))) << name;
  }
  // The file has four bytes, so a stated size of 5 is refused despite the right digest.
  EXPECT_FALSE(must(official.reuse_local_file(cache / "libraries/good.jar", good_sha1, 5)));
  EXPECT_TRUE(must(official.reuse_local_file(cache / "libraries/good.jar", good_sha1, 4)));
  EXPECT_THAT(names_in(cache / "libraries"), testing::ElementsAre("good.jar"));
  EXPECT_EQ(official.bytes_reused(), 4);
}

TEST_F(Verification, ASideDigestSparesADownloadAndAMalformedOneIsAMiss) {
  const NetClient client{.verification = must(load_verification_cache(store, Verify::changed_files))};
  // This address would be refused, so "ok" can only mean that the file in place was accepted.
  const Download download{.url = "http://refused.test/a", .path = a, .digest = " "};

  put_file(sandbox / "a..velmor-sha256", hex_digest(Algorithm::sha256, "good"));
  EXPECT_EQ(outcome(download_verified(client, download)), "ok");
  put_file(sandbox / "a..velmor-sha256", "nonsense");
  EXPECT_EQ(outcome(download_verified(client, download)),
            fmt::format("Unable to download {}: Only https addresses are allowed", a));
  EXPECT_EQ(outcome(download_verified(client, {.path = a, .digest = good_sha512})), "Invalid artifact checksum");
}

}  // namespace
}  // namespace velmor
