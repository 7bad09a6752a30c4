/*
 * Checks that a record is written once and read back, and which releases and addresses yield a
 * source at all. The first test edits the record on disk between reads; the second varies one
 * property of a valid release or address at a time and expects none.
 */
#include "content/store/provenance.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

const std::string digest(128, 'a');
// Upper case on purpose: the source must carry the SHA-1 as the catalogue gave it.
const std::string sha1(40, 'B');

TEST(Provenance, IsWrittenOnceAndReadStrictly) {
  const Sandbox data;
  EXPECT_EQ(must(read_mod_source(data.path(), digest)), std::nullopt);

  must(save_mod_source(data.path(), digest, ModrinthSource{"P", "V"}));
  // This second save succeeds but changes nothing, as the file text below shows.
  must(save_mod_source(data.path(), digest, CurseForgeSource{1, 2, sha1}));
  const auto path = data / "cache/content/mod-sources/aa" / digest;
  EXPECT_EQ(file_text(path), R"({"Modrinth":{"project":"P","version":"V"}})");

  // Unknown keys and another order of keys are accepted, and the SHA-1 is not checked on reading.
  put_file(path, R"({"CurseForge":{"file":2,"extra":0,"project":1,"sha1":"x"}})");
  EXPECT_EQ(must(read_mod_source(data.path(), digest)), ModSource(CurseForgeSource{1, 2, "x"}));
  // A record that holds null must be a failure, not be mistaken for a missing record.
  put_file(path, "null");
  EXPECT_FALSE(read_mod_source(data.path(), digest));
}

// The clean-up deletes what has a source, so a source for a file that cannot be fetched again would lose that file.
TEST(Provenance, ExistsOnlyForWhatCanBeFetchedAgain) {
  // The catalogue's digest is in upper case and the one asked for in lower case, so the match must
  // ignore case.
  const Version modrinth{.id = "V", .project_id = "P", .files = {{"a.jar", "", {{"sha512", std::string(128, 'A')}}}}};
  EXPECT_EQ(mod_source_for_artifact(modrinth, "a.jar", digest), ModSource(ModrinthSource{"P", "V"}));
  EXPECT_EQ(mod_source_for_artifact(modrinth, "b.jar", digest), std::nullopt);
  EXPECT_EQ(mod_source_for_artifact(modrinth, "a.jar", std::string(128, 'b')), std::nullopt);

  const auto served_at = [](std::string url) {
    const Version release{.id = "cf:2", .project_id = "cf:1", .files = {{"a.jar", url, {{"sha1", sha1}}}}};
    return mod_source_for_artifact(release, "a.jar", digest);
  };
  EXPECT_EQ(served_at("https://edge.forgecdn.net/files/a.jar"), ModSource(CurseForgeSource{1, 2, sha1}));
  EXPECT_EQ(served_at("https://example.test/a.jar"), std::nullopt);
  EXPECT_EQ(served_at(""), std::nullopt);

  EXPECT_EQ(modrinth_source_from_url("https://cdn.modrinth.com/data/P/versions/V/a.jar"),
            ModSource(ModrinthSource{"P", "V"}));
  // Each address breaks one rule: the file ending, the number of parts, the form of the version,
  // and the host.
  for (const auto* url : {"https://cdn.modrinth.com/data/P/versions/V/a.zip",
                          "https://cdn.modrinth.com/data/P/versions/V/a.jar/",
                          "https://cdn.modrinth.com/data/P/versions/1%2B2/a.jar",
                          "https://github.com/data/P/versions/V/a.jar"}) {
    EXPECT_EQ(modrinth_source_from_url(url), std::nullopt) << url;
  }
}

}  // namespace
}  // namespace velmor
