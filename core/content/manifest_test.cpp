/*
 * Tests the content manifest and the pack base against real files in a sandbox folder. They cover
 * how names become record paths, how a record is replaced, when the parsed manifest may be reused,
 * and which read failures count as an empty list. The fixture's instance lives directly in the
 * sandbox, so a test changes what the readers see by writing there.
 */
#include "content/manifest.h"

#include <filesystem>

#include "content/pack_base.h"
#include "files/atomic_write.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

class Manifest : public testing::Test {
 protected:
  // Declared first, since the instance and the manifest's path are both made from it.
  Sandbox folder;
  Instance instance = new_instance("A", folder.path());
  Path file = folder / content_manifest_name;
};

TEST_F(Manifest, RecordsKeepLetterCaseAndThePackBaseIgnoresIt) {
  EXPECT_EQ(content_manifest_path(ContentKind::mod, "Example.jar.disabled"), "mods/Example.jar");
  EXPECT_EQ(content_name_from_path("resourcepacks/Pack/pack.mcmeta"), "resourcepacks/Pack");
  EXPECT_EQ(content_name_from_path("config/a.json"), std::nullopt);

  put_file(folder / pack_base_name, R"(["mods/éxample.jar"])");
  // The list already names the file, but the instance has no pack yet, so the list is not even
  // read.
  EXPECT_EQ(outcome(ensure_not_pack_supplied(instance, ContentKind::mod, "Éxample.jar")), "ok");
  instance.pack.emplace();
  // Lower case turns "É" into "é" and the suffix comes off, which gives the listed
  // "mods/éxample.jar".
  EXPECT_EQ(outcome(ensure_not_pack_supplied(instance, ContentKind::mod, "Éxample.jar.disabled")),
            "This file is supplied by the modpack");
  put_file(folder / pack_base_name, R"(["mods/)");
  EXPECT_THAT(outcome(read_pack_base(instance)),
              testing::StartsWith(fmt::format("The modpack's content list {} is damaged.", folder / pack_base_name)));
  EXPECT_EQ(test::file_text(folder / pack_base_name), R"(["mods/)");
  // For an instance with a pack a missing list is an error, not an empty list.
  std::filesystem::remove(folder / pack_base_name);
  EXPECT_THAT(outcome(read_pack_base(instance)), testing::StartsWith("Cannot read the modpack's content list: "));
}

TEST_F(Manifest, AReplacementLeavesOneRecordAtTheEnd) {
  // Starts with two records of "mods/a.jar", which must both go, and with an unknown key, which
  // the reader accepts and the rewrite drops.
  put_file(file, R"([{"path":"mods/a.jar","sha512":"1","storage":"copy"},
                     {"path":"mods/b.jar","sha512":"2","storage":"copy","kept":true,"extra":1},
                     {"path":"mods/a.jar","sha512":"3","storage":"copy"}])");
  auto manifest = must(read_content_manifest(instance));
  replace_manifest_entry(manifest, {.path = "mods/a.jar", .sha512 = "4", .storage = "hardlink"});
  must(write_content_manifest(instance, manifest));
  EXPECT_EQ(
      must(json::write(must(read_content_manifest(instance)))),
      R"([{"dependency":false,"kept":true,"path":"mods/b.jar","sha512":"2","storage":"copy","version":null},)"
      R"({"dependency":false,"kept":false,"path":"mods/a.jar","sha512":"4","storage":"hardlink","version":null}])");
}

TEST_F(Manifest, AnUnchangedFileIsParsedOnceAndAChangedOneAgainThoughItsSizeAndTimesStay) {
  // Both texts have the same length, since "true" and "false" merely change places. The size
  // therefore cannot give the change away.
  constexpr std::string_view needed = R"([{"dependency":true,"kept":false,"path":"a","sha512":"1","storage":"copy"}])";
  constexpr std::string_view wanted = R"([{"dependency":false,"kept":true,"path":"a","sha512":"1","storage":"copy"}])";
  put_file(file, needed);
  const auto written = std::filesystem::last_write_time(file);
  const auto first = must(read_shared_content_manifest(instance));
  // Compares the pointers, not the lists: a second parse would have made another object. A file
  // this fresh is still read again, and the cache recognises its bytes.
  EXPECT_EQ(must(read_shared_content_manifest(instance)), first);
  EXPECT_TRUE(first->front().dependency);

  // Rewritten in place and given its old time back, as a restored backup is.
  put_file(file, wanted);
  std::filesystem::last_write_time(file, written);
  EXPECT_TRUE(must(read_content_manifest(instance)).front().kept);

  // Replaced whole within the same tick of the clock, perhaps on the inode that the last version freed.
  must(write_file_atomically(file, needed));
  std::filesystem::last_write_time(file, written);
  EXPECT_TRUE(must(read_content_manifest(instance)).front().dependency);
  // The cache swaps in a new list and leaves the old one alone, so whoever holds it keeps what was
  // read first.
  EXPECT_TRUE(first->front().dependency);
}

TEST_F(Manifest, OnlyAMissingFileCountsAsEmpty) {
  EXPECT_TRUE(must(read_content_manifest(instance)).empty());

  put_file(file, "[{");
  EXPECT_FALSE(read_content_manifest(instance));

  // A name of 300 letters is too long for common file systems, which is a different error from a
  // missing file.
  instance.directory = folder / std::string(300, 'x');
  EXPECT_FALSE(read_content_manifest(instance));
}

}  // namespace
}  // namespace velmor
