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
  EXPECT_EQ(outcome(write_file_atomically(sandbox / "taken", "x")), "Is a directory (os error 21)");
  put_file(must(TemporaryDirectory::inside(sandbox.path())).path() / "file", "");
  EXPECT_THAT(names_in(sandbox.path()), ElementsAre("taken"));
}

}  // namespace
}  // namespace velmor
