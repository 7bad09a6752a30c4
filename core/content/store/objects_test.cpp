/*
 * Runs the store against real files in a sandbox, with the data directory inside it. Objects are
 * made through the fixture's import, then damaged, raced for, indexed or linked to, and the tests
 * look at inodes, directory listings and error texts. That shows whether a file was reused,
 * replaced or left alone, which its content by itself would not tell.
 */
#include "content/store/objects.h"

#include <filesystem>

#include "base/digest.h"
#include "base/text.h"
#include "base/workers.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;

class Store : public testing::Test {
 protected:
  // Each call overwrites the same picked.jar, which stays behind afterwards; the racing test
  // imports it again as its source.
  Path stored(std::string_view bytes) {
    return must(import_file_into_store(data, put_file(home / "picked.jar", bytes)));
  }

  // Must stay declared before data, whose initializer uses it: members are initialized in the
  // order of their declaration.
  Sandbox home;
  Path data = home / "data";
};

TEST_F(Store, KeepsBytesOnceUnderTheirDigest) {
  const auto digest = hex_digest(Algorithm::sha512, "mod");
  const auto object = stored("mod");
  EXPECT_EQ(object, data / store_objects_folder / digest.substr(0, 2) / digest);

  const auto inode = must(os::file_info(object)).inode;
  const auto marker = put_file(data / unused_markers_folder / digest, "");
  // An equal inode shows that the second import gave back the existing file and not a replacement
  // with the same bytes.
  EXPECT_EQ(must(os::file_info(stored("mod"))).inode, inode);
  EXPECT_FALSE(os::is_file(marker));

  EXPECT_EQ(must(sha512_object_path(data, std::string(128, 'A'))).filename(), std::string(128, 'a'));
  // One digit too few, the right length with a letter that is not hex, and a step out of the
  // folder padded to 3 + 125 = 128 characters, which the length alone would let through.
  for (const auto& wrong : {std::string(127, 'a'), std::string(128, 'g'), "../" + std::string(125, 'a')}) {
    EXPECT_EQ(outcome(sha512_object_path(data, wrong)), "Invalid SHA-512 checksum");
  }
}

TEST_F(Store, RacingWritersRepairAnObjectAndLeaveTheEditedLinkAlone) {
  const auto object = stored("mod");
  const auto placed = home / "mods/a.jar";
  EXPECT_EQ(must(link_or_copy_file(object, placed)), "hardlink");
  // The write goes through the hard link into the shared bytes, so it damages the object as well.
  put_file(placed, "edited");
  ASSERT_FALSE(must(is_intact_object(object)));

  const std::vector sources(16, home / "picked.jar");
  must(map_parallel({8}, sources, [&](const Path& source) { return import_file_into_store(data, source); }));
  EXPECT_EQ(file_text(object), "mod");
  // The repair puts a new file under the object's name, so the instance's link keeps the old one
  // with the edit.
  EXPECT_EQ(file_text(placed), "edited");
  // The writers that lost the race must leave no temporary files beside the object.
  EXPECT_THAT(names_in(object.parent_path()), ElementsAre(object.filename()));
}

TEST_F(Store, APickedFileThatChangesWhileItIsCopiedIsNamed) {
  // Each read of the counts of this process's reads gives other bytes: the hash and the copy see two versions.
  const auto picked = home / "changing.jar";
  std::filesystem::create_symlink("/proc/self/io", picked);
  EXPECT_EQ(outcome(import_file_into_store(data, picked)),
            fmt::format("The picked file {} changed while the launcher copied it. Wait until it is whole, then import "
                        "it again",
                        picked));
}

TEST_F(Store, FindsAPickedFileBySha1OnlyWhileItIsIntact) {
  const auto sha1 = hex_digest(Algorithm::sha1, "mod");
  EXPECT_EQ(outcome(import_selected_curseforge_file(data, put_file(home / "wrong.jar", "dom"), sha1, 3)),
            "Selected file does not match the required CurseForge download");
  // A wrong file is turned down before anything is created in the store.
  EXPECT_FALSE(os::is_directory(data));

  const auto object = must(import_selected_curseforge_file(data, put_file(home / "right.jar", "mod"), sha1, 3));
  EXPECT_EQ(must(find_object_by_sha1(data, sha1, 3)), object);
  EXPECT_EQ(must(find_object_by_sha1(data, sha1, 4)), std::nullopt);

  const auto entry = must(sha1_index_path(data, sha1));
  // An intact object of the same length that only its SHA-1 gives away, a well-formed digest with
  // no object behind it, and text that is no digest at all.
  for (const auto& text : {stored("dom").filename().string(), std::string(128, '0'), std::string("../escape")}) {
    put_file(entry, text);
    EXPECT_EQ(must(find_object_by_sha1(data, sha1, 3)), std::nullopt) << text;
  }
  put_file(entry, object.filename().string() + "\n");
  EXPECT_EQ(must(find_object_by_sha1(data, sha1, 3)), object);
}

TEST_F(Store, PlacingReplacesNothing) {
  const auto object = stored("mod");
  // The link's target does not exist, so a check that followed links would take this destination
  // for free.
  std::filesystem::create_symlink(home / "outside", home / "dangling.jar");
  for (const auto& taken : {put_file(home / "mine.jar", "mine"), home / "dangling.jar"}) {
    EXPECT_EQ(outcome(link_or_copy_file(object, taken)), "Destination already exists");
  }
  EXPECT_EQ(file_text(home / "mine.jar"), "mine");
  // Nothing was written through the dangling link either.
  EXPECT_FALSE(os::is_file(home / "outside"));
}

TEST_F(Store, AcceptsOnlyLinksToItsOwnObjects) {
  const auto object = stored("mod");
  const auto verify_link_to = [&](const Path& target) {
    // The previous round's link has to go first, because create_symlink fails on an existing
    // entry.
    std::filesystem::remove(home / "link.jar");
    std::filesystem::create_symlink(target, home / "link.jar");
    return outcome(verify_shared_mod_link(data, home / "link.jar"));
  };
  const auto players = fmt::format(
      "{} is a link of your own, which the launcher does not manage. Remove the link, or put the file it leads to in "
      "its place, then try again",
      home / "link.jar");
  EXPECT_EQ(verify_link_to(object), "ok");
  EXPECT_FALSE(must(is_players_link(data, home / "link.jar")));
  // Dangling, good, a loop, or a file of the store's name outside the store: each is the player's.
  for (const auto& target : {home / "picked.jar", put_file(home / object.filename(), "mod"), home / "link.jar"}) {
    EXPECT_EQ(verify_link_to(target), players) << target;
    EXPECT_TRUE(must(is_players_link(data, home / "link.jar"))) << target;
  }
  // The object is an ordinary file, and what is no link cannot be a link of the player's.
  EXPECT_FALSE(must(is_players_link(data, object)));
  // With the object gone the link still names a path in the store, so it is reported as lost
  // content and not as the player's own link.
  std::filesystem::remove(object);
  EXPECT_EQ(verify_link_to(object), "Shared mod content is missing; reinstall this mod");
  EXPECT_FALSE(must(is_players_link(data, home / "link.jar")));
}

}  // namespace
}  // namespace velmor
