/*
 * Runs the atomic writes and the cleanup of leftovers against real folders in a sandbox. The write
 * tests look at what a reader and a directory listing see after success and after failure. The
 * cleanup tests lay out leftovers next to names that nearly match, run a sweep, and check both
 * what went and what stayed. Links get cases of their own, as a sweep that followed one would
 * delete files outside its folder.
 */
#include "files/atomic_write.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;

TEST(AtomicWrite, CreatesFoldersAndReplacesWithoutTouchingOtherLinks) {
  const Sandbox sandbox;
  const auto path = sandbox / "a/b/state.json";
  must(write_file_atomically(path, "old"));
  // The second name shares the file's storage. Writing into the file in place would change
  // "reader" as well; a rename only points state.json at new bytes, so "reader" keeps "old".
  must(os::create_hard_link(path, sandbox / "reader"));
  must(write_file_atomically(path, "new"));

  EXPECT_EQ(file_text(path), "new");
  EXPECT_EQ(file_text(sandbox / "reader"), "old");
  // The only entry, so neither of the two writes left its temporary behind.
  EXPECT_THAT(names_in(path.parent_path()), ElementsAre("state.json"));
}

TEST(AtomicWrite, AFailureLeavesNoTemporary) {
  const Sandbox sandbox;
  // Makes "taken" a folder that is not empty, so the write itself succeeds and the failure comes
  // at the rename, when the temporary already exists.
  put_file(sandbox / "taken/inside", "");
  EXPECT_EQ(outcome(write_file_atomically(sandbox / "taken", "x")),
            fmt::format(
                "Could not save {}. A folder where that file belongs is in the way. Move or rename it, then try again: "
                "Is a directory (os error 21)",
                sandbox / "taken"));
  // The TemporaryDirectory lives only until the end of this statement, so its destructor runs
  // after the file was put in and must remove a folder with contents.
  put_file(must(TemporaryDirectory::inside(sandbox.path())).path() / "file", "");
  // Covers both statements above: neither the failed write nor the dropped folder left an entry.
  EXPECT_THAT(names_in(sandbox.path()), ElementsAre("taken"));
}

TEST(AtomicWrite, TemporariesAreNamedAsNoPlayerNamesAFile) {
  const Sandbox sandbox;
  const auto temporary = must(TemporaryFile::inside(sandbox.path()));
  const auto name = temporary.path().filename().string();
  EXPECT_THAT(name, testing::MatchesRegex("\\.velmor-[A-Za-z0-9]{6}\\.tmp"));
  // Ties the naming to the recognition: if one changed without the other, leftovers would no
  // longer be found.
  EXPECT_TRUE(is_temporary_name(name, Temporaries::own));
  const auto folder = must(TemporaryDirectory::inside(sandbox.path()));
  EXPECT_TRUE(is_temporary_name(folder.path().filename().string(), Temporaries::own));
}

TEST(AtomicWrite, LeftoversOfKilledWritesGoAndNothingElse) {
  struct Case {
    Temporaries which;
    std::vector<std::string> removed;
  };
  const std::vector<std::string> own = {".velmor-Abc123.tmp", ".velmor-000000.tmp"};
  const std::vector<std::string> earlier = {".tmpAbc123", ".tmpZZZZZZ", ".tmp000000"};
  // Near misses of the names, a folder and a link of the name, and a leftover one level down.
  const std::vector<std::string> kept = {".tmpAbc12",
                                         ".tmpAbc1234",
                                         ".tmpAb-123",
                                         ".tmpname.jar",
                                         "x.tmpAbc123",
                                         ".TMPAbc123",
                                         ".velmor-Abc12.tmp",
                                         ".velmor-Abc123",
                                         ".velmor-Abc123.tmp.jar",
                                         ".velmor-DirDir.tmp",
                                         "deeper",
                                         ".velmor-Linked.tmp"};
  // Both modes run over the same layout. Under `own` the earlier names must survive, so the list
  // of removed names is the only thing that differs between the cases.
  for (const auto& [which, removed] :
       {Case{Temporaries::own, own}, Case{Temporaries::own_and_earlier, [&] {
                                            auto both = own;
                                            both.insert(both.end(), earlier.begin(), earlier.end());
                                            return both;
                                          }()}}) {
    const Sandbox sandbox;
    const auto folder = sandbox / "state";
    for (const auto& name : own) put_file(folder / name, "left");
    for (const auto& name : earlier) put_file(folder / name, "left");
    for (const auto& name : kept) {
      // These three cannot be plain files. Two become folders when the files inside them are put
      // below, and the third is made as a link.
      if (name != "deeper" && name != ".velmor-DirDir.tmp" && name != ".velmor-Linked.tmp")
        put_file(folder / name, "mine");
    }
    put_file(folder / ".velmor-DirDir.tmp/inside", "mine");
    put_file(folder / "deeper/.velmor-Abc123.tmp", "mine");
    put_file(sandbox / "target", "mine");
    must(os::create_symbolic_link(sandbox / "target", folder / ".velmor-Linked.tmp"));

    std::vector<std::string> left;
    for (const auto& entry : must(remove_abandoned_temporaries(folder, which))) left.push_back(entry.name);
    // The returned list must equal what is on disk afterwards, so that a caller can go on with it
    // without listing the folder again.
    EXPECT_THAT(left, testing::UnorderedElementsAreArray(names_in(folder)));
    for (const auto& name : removed) EXPECT_FALSE(must(os::entry_exists(folder / name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(must(os::entry_exists(folder / name))) << name;
    // Under `own` a name such as ".tmpAbc123" may belong to a player or a mod, so its contents
    // must be unchanged.
    if (which == Temporaries::own) {
      for (const auto& name : earlier) EXPECT_EQ(file_text(folder / name), "left");
    }
    // This sweep covers one level only, so a perfect match one folder down stays.
    EXPECT_EQ(file_text(folder / "deeper/.velmor-Abc123.tmp"), "mine");
    // The link has a matching name, but neither it nor the file it leads to is touched.
    EXPECT_EQ(file_text(sandbox / "target"), "mine");
    // A folder that does not exist must count as success, which `must` demands here.
    must(remove_abandoned_temporaries(sandbox / "missing", which));
    put_file(sandbox / "real/.velmor-Abc123.tmp", "mine");
    must(os::create_symbolic_link(sandbox / "real", sandbox / "linked"));
    // When the folder itself is a link, the result is empty even though the folder behind it holds
    // an entry.
    EXPECT_TRUE(must(remove_abandoned_temporaries(sandbox / "linked", which)).empty());
    EXPECT_EQ(file_text(sandbox / "real/.velmor-Abc123.tmp"), "mine");
  }
}

TEST(AtomicWrite, LeftoversGoFromEveryFolderBelowButNotThroughLinks) {
  const Sandbox sandbox;
  const auto cache = sandbox / "cache";
  // Names from both modes at several depths. ".tmpFolder" matches because "Folder" happens to have
  // the six letters that the pattern asks for.
  const std::vector<std::string> left = {"content/sha512/ab/.tmpAbc123",
                                         "versions/1.20/.velmor-Abc123.tmp",
                                         ".tmpFolder",
                                         ".velmor-Folder.tmp",
                                         "libraries/a/b/c/.tmp000000"};
  const std::vector<std::string> kept = {
      "content/sha512/ab/abcdef", "versions/1.20/1.20.json", "libraries/a/b/c/.tmpname.jar"};
  // The two at the top are folders that killed unpacking left.
  for (const auto& name : left) put_file(name.contains('/') ? cache / name : cache / name / "half/file", "left");
  for (const auto& name : kept) put_file(cache / name, "kept");
  // Matches the pattern but lies outside the cache and can be reached only through the link below,
  // so its survival shows that the walk does not follow links.
  put_file(sandbox / "elsewhere/.tmpAbc123", "mine");
  must(os::create_symbolic_link(sandbox / "elsewhere", cache / "linked"));

  // Without a second argument the sweep takes the earlier names too, which the ".tmp" entries
  // above rely on.
  must(remove_abandoned_temporaries_below(cache));
  for (const auto& name : left) EXPECT_FALSE(must(os::entry_exists(cache / name))) << name;
  for (const auto& name : kept) EXPECT_EQ(file_text(cache / name), "kept");
  EXPECT_EQ(file_text(sandbox / "elsewhere/.tmpAbc123"), "mine");
  must(remove_abandoned_temporaries_below(sandbox / "missing"));
}

TEST(AtomicWrite, TemporaryNamesOfAPrefixAndSuffix) {
  // The prefix and suffix are the caller's, and between them must stand exactly six characters of
  // the alphabet, here "Ab3dE9".
  EXPECT_TRUE(is_temporary_name(".pack-x-Ab3dE9.tmp", ".pack-x-", ".tmp"));
  // Each name breaks one condition: five characters, seven characters, a dot among the six, text
  // after the suffix, another prefix, and no suffix. The one with the dot has the right length, so
  // only the alphabet check can refuse it.
  for (const auto* name : {".pack-x-Ab3dE.tmp",
                           ".pack-x-Ab3dE9x.tmp",
                           ".pack-x-Ab3d.9.tmp",
                           ".pack-x-Ab3dE9.tmpx",
                           ".pack-y-Ab3dE9.tmp",
                           ".pack-x-Ab3dE9"}) {
    EXPECT_FALSE(is_temporary_name(name, ".pack-x-", ".tmp")) << name;
  }
}

}  // namespace
}  // namespace velmor
