/*
 * Runs `install_assets` and `listed_asset_objects` on a sandbox that the fixture fills. `object`
 * stores bytes under their SHA-1 and returns the hash for the test to put in an index, which
 * `install` writes and installs. Objects therefore have to be stored before the index that names
 * them is installed.
 */
#include "install/assets.h"

#include <algorithm>

#include "base/digest.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

/// Everything lies in place already, so nothing is fetched.
class Assets : public testing::Test {
 protected:
  // With `upper_case` the file is named by the upper-case hash too, because an object's path keeps
  // the spelling that its index uses.
  std::string object(std::string_view bytes, bool upper_case = false) {
    auto hash = hex_digest(Algorithm::sha1, bytes);
    if (upper_case) std::ranges::transform(hash, hash.begin(), [](char c) { return c >= 'a' ? char(c - 32) : c; });
    put_file(cache / "assets/objects" / hash.substr(0, 2) / hash, bytes);
    return hash;
  }

  // The profile carries the digest of this very text. That lets the index on disk pass its check,
  // and it keeps a parsed index remembered for the same path from an earlier call from being used
  // again.
  Result<velmor::Assets> install(std::string_view index) {
    put_file(cache / "assets/indexes/17.json", index);
    const VersionProfile profile = json::Object{
        {"assetIndex",
         json::Object{
             {"id", "17"}, {"url", "https://assets.invalid/17.json"}, {"sha1", hex_digest(Algorithm::sha1, index)}}}};
    return install_assets(client, cache, instance, profile);
  }

  // Declared first, since the paths below are built from it.
  Sandbox sandbox;
  Path cache = sandbox / "cache";
  Instance instance{.directory = sandbox / "game"};
  NetClient client;
};

TEST_F(Assets, AreCheckedAndCopiedAsTheIndexAsks) {
  const auto step = object("step");
  const auto rain = object("rain", true);
  // Unknown keys, nested values and either order of "hash" and "size" have to be read past. The
  // two flags ask for a copy in both folders.
  const auto index = fmt::format(
      R"({{"map_to_resources":true,"objects":{{"sounds/step.ogg":{{"hash":"{}","size":4,"extra":[1,{{}}]}},)"
      R"("rain.ogg":{{"size":-1,"hash":"{}"}}}},"virtual":true,"other":null}})",
      step,
      rain);

  EXPECT_EQ(must(install(index)).index_id, "17");
  for (const auto& folder : {cache / "assets/virtual/17", sandbox / "game/resources"}) {
    EXPECT_EQ(file_text(folder / "sounds/step.ogg") + file_text(folder / "rain.ogg"), "steprain");
  }
  // This list keeps the order of the index text, whereas `install_assets` sorts by hash, so step
  // comes first whatever the digests are.
  const auto listed = listed_asset_objects(cache, json::Object{{"assetIndex", json::Object{{"id", "17"}}}});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].digest, step);
  EXPECT_EQ(listed[0].size, 4u);
  EXPECT_EQ(listed[1].path, cache / "assets/objects" / rain.substr(0, 2) / rain);
  // A size of -1 is no unsigned number and counts as not given, so the entry is still listed.
  EXPECT_EQ(listed[1].size, std::nullopt);
}

// A value of the wrong kind reads as absent: an "objects" array gives no objects, and the hash 7
// or the entry 5 gives no hash. One such entry fails the whole installation, even beside a good
// one.
TEST_F(Assets, RefuseAnIndexOrEntryOfTheWrongShape) {
  const auto step = object("step");
  for (const auto& [index, failure] : std::vector<std::pair<std::string, std::string>>{
           {R"({"objects":[]})", "Invalid asset index"},
           {R"([{"objects":{}}])", "Invalid asset index"},
           {R"({"objects":{"a":{"size":1}}})", "Asset hash missing"},
           {fmt::format(R"({{"objects":{{"a":{{"hash":"{}"}},"b":5}}}})", step), "Asset hash missing"},
           {R"({"objects":{"a":{"hash":7}}})", "Asset hash missing"},
           {R"({"objects":{"a":{"hash":"abc"}}})", "Invalid asset hash"},
       }) {
    EXPECT_EQ(outcome(install(index)), failure) << index;
  }
  // The trailing comma breaks the JSON itself, so the parser's own message, with its position,
  // comes through.
  EXPECT_THAT(outcome(install(R"({"objects":{"a":{"hash":"abc",}}})")), testing::HasSubstr("line 1"));
}

}  // namespace
}  // namespace velmor
