/*
 * Runs the library on real folders in a sandbox and checks what it refuses as much as what it
 * does. Google Test builds the fixture anew for each test, so each starts with a library that
 * holds one instance. Many refusals are compared by their full text, so a reworded message in the
 * library has to be changed here too.
 */
#include "instances/library.h"

#include "instances/ownership.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

// The order of the members matters: the library loads from the sandbox, and the first instance is
// added through the library.
class Library : public testing::Test {
 protected:
  const Sandbox sandbox;
  InstanceLibrary library = must(InstanceLibrary::load(sandbox / "data"));
  Instance first = must(library.add_new_instance("Ärger", "1.21.1"));
};

TEST_F(Library, ClaimsOnlyADirectoryThatIsFree) {
  // An empty hidden file is enough to make a directory count as in use.
  put_file(sandbox / "full/.hidden", "");
  put_file(sandbox / "foreign" / owner_marker_name, Uuid::random().text());
  for (const auto& [directory, expected] : {
           std::pair{sandbox / "a/../b", "Directory must not contain .."},
           {sandbox.path(), "Game directory cannot contain launcher data"},
           {first.directory / "saves", "Instance directories must not overlap"},
           {sandbox / "data/games", "Instance directories must not overlap"},
           {sandbox / "full", "Choose an empty directory; existing game files will not be adopted or overwritten"},
           {sandbox / "foreign", "Directory belongs to another instance"},
       }) {
    EXPECT_EQ(outcome(library.store_instance(new_instance("B", directory), Storing::new_instance)), expected);
  }
  // Just the fixture's own instance is left, so none of the refused ones got into the list.
  EXPECT_EQ(library.instances().size(), 1);
}

TEST_F(Library, OnlyUnlinkingChangesAPackLink) {
  first.pack = PackOrigin{.name = "Pack"};
  first.recommended_memory_mb = 6000;
  must(library.replace_instance(first));

  auto edited = first;
  // The update succeeds, but the link comes back from the stored record.
  edited.pack.reset();
  EXPECT_EQ(must(library.store_instance(edited, Storing::update)).pack, first.pack);
  edited.loader = {Loader::Fabric, "0.16.10"};
  EXPECT_EQ(outcome(library.store_instance(edited, Storing::update)),
            "Minecraft and loader versions are set by the modpack");

  EXPECT_EQ(must(library.unlink_instance_pack(first.id)).recommended_memory_mb, std::nullopt);
  EXPECT_EQ(outcome(library.unlink_instance_pack(first.id)), "Instance is not linked to a modpack");
}

TEST_F(Library, NumbersATakenName) {
  EXPECT_EQ(library.unique_instance_name("Free"), "Free");
  // Takes number 2 in another case, so the next free name is number 3.
  must(library.add_new_instance("ärger (2)", "1.21.1"));
  EXPECT_EQ(library.unique_instance_name("äRGER"), "äRGER (3)");

  // The name has 120 bytes, and the three of "€" are numbers 116 to 118. Making room for " (2)"
  // cuts into that character, so it is dropped whole and 115 letters remain.
  const auto longest = std::string(115, 'a') + "€ab";
  must(library.add_new_instance(longest, "1.21.1"));
  EXPECT_EQ(library.unique_instance_name(longest), std::string(115, 'a') + " (2)");
}

TEST_F(Library, DeletesNothingThatItDoesNotOwn) {
  const auto world = put_file(first.directory / "saves/level.dat", "world");
  EXPECT_EQ(outcome(library.remove_instance(first.id, [](const Instance&) { return Result<>(fail("no")); })), "no");
  // One added line break makes the mark a different one: it must match the id exactly.
  put_file(first.directory / owner_marker_name, first.id.text() + "\n");
  EXPECT_THAT(outcome(library.remove_instance(first.id)), testing::EndsWith("instance directory ownership changed"));
  EXPECT_EQ(outcome(library.ensure_content_directory(first.id, ContentKind::mod)),
            "Instance directory ownership changed");
  EXPECT_EQ(file_text(world), "world");

  // Gone, as when a deletion was cut off after its move to the trash: its content says so, and deleting ends it.
  must(os::remove_tree(first.directory));
  EXPECT_EQ(outcome(library.ensure_content_directory(first.id, ContentKind::mod)),
            fmt::format("The instance directory {} is missing. Restore it, or delete the instance", first.directory));
  EXPECT_FALSE(os::find_entry(first.directory)->has_value());
  // With the folder gone, deleting drops the record alone.
  EXPECT_EQ(outcome(library.remove_instance(first.id)), "ok");
  EXPECT_TRUE(library.instances().empty());
}

TEST_F(Library, AFailedWriteChangesNothing) {
  must(os::remove_file(library.root() / "instances.json"));
  // A folder with a file in it now stands at the list's path, so the new list cannot take its
  // place.
  put_file(library.root() / "instances.json/in-the-way", "");
  first.name = "Renamed";
  EXPECT_FALSE(library.store_instance(first, Storing::update));
  // The old name shows that memory was not changed ahead of the failed write.
  EXPECT_EQ(must(library.find_instance(first.id)).name, "Ärger");
}

}  // namespace
}  // namespace velmor
