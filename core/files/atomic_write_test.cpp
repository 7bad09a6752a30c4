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
  must(os::create_hard_link(path, sandbox / "reader"));
  must(write_file_atomically(path, "new"));

  EXPECT_EQ(file_text(path), "new");
  EXPECT_EQ(file_text(sandbox / "reader"), "old");
  EXPECT_THAT(names_in(path.parent_path()), ElementsAre("state.json"));
}

TEST(AtomicWrite, AFailureLeavesNoTemporary) {
  const Sandbox sandbox;
  put_file(sandbox / "taken/inside", "");
  EXPECT_EQ(outcome(write_file_atomically(sandbox / "taken", "x")),
            fmt::format("Could not save {}: Is a directory (os error 21)", sandbox / "taken"));
  put_file(must(TemporaryDirectory::inside(sandbox.path())).path() / "file", "");
  EXPECT_THAT(names_in(sandbox.path()), ElementsAre("taken"));
}

TEST(AtomicWrite, LeftoversOfKilledWritesGoAndNothingElse) {
  const Sandbox sandbox;
  const auto folder = sandbox / "state";
  for (const auto* name : {".tmpAbc123", ".tmpZZZZZZ", ".tmp000000"}) put_file(folder / name, "left");
  // Near misses of the name, a folder and a link of the name, and a leftover one level down.
  for (const auto* name : {".tmpAbc12", ".tmpAbc1234", ".tmpAb-123", ".tmpname.jar", "x.tmpAbc123", ".TMPAbc123"}) {
    put_file(folder / name, "mine");
  }
  put_file(folder / ".tmpDirDir/inside", "mine");
  put_file(folder / "deeper/.tmpAbc123", "mine");
  put_file(sandbox / "target", "mine");
  must(os::create_symbolic_link(sandbox / "target", folder / ".tmpLinked"));

  std::vector<std::string> left;
  for (const auto& entry : must(remove_abandoned_temporaries(folder))) left.push_back(entry.name);
  EXPECT_EQ(left.size(), 9);
  EXPECT_THAT(left, testing::UnorderedElementsAreArray(names_in(folder)));
  EXPECT_THAT(names_in(folder),
              testing::UnorderedElementsAre(".tmpAbc12",
                                            ".tmpAbc1234",
                                            ".tmpAb-123",
                                            ".tmpname.jar",
                                            "x.tmpAbc123",
                                            ".TMPAbc123",
                                            ".tmpDirDir",
                                            "deeper",
                                            ".tmpLinked"));
  EXPECT_EQ(file_text(folder / "deeper/.tmpAbc123"), "mine");
  EXPECT_EQ(file_text(sandbox / "target"), "mine");
  must(remove_abandoned_temporaries(sandbox / "missing"));
  put_file(sandbox / "real/.tmpAbc123", "mine");
  must(os::create_symbolic_link(sandbox / "real", sandbox / "linked"));
  EXPECT_TRUE(must(remove_abandoned_temporaries(sandbox / "linked")).empty());
  EXPECT_EQ(file_text(sandbox / "real/.tmpAbc123"), "mine");
}

TEST(AtomicWrite, TemporaryNamesOfAPrefixAndSuffix) {
  EXPECT_TRUE(is_temporary_name(".pack-x-Ab3dE9.tmp", ".pack-x-", ".tmp"));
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
