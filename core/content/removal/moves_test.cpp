#include "content/removal/moves.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;

struct ContentMoves : testing::Test {
  ContentMove move_of(const std::string& name) { return {put_file(folder / name, name), folder / ("moved-" + name)}; }

  Sandbox folder;
  std::vector<ContentMove> moves{move_of("a"), move_of("b"), move_of("c")};
};

TEST_F(ContentMoves, AreTakenBackWhenOneFails) {
  put_file(folder / "moved-c", "in the way");
  const auto committed =
      commit_content_moves(moves, {.complete = [] { return Result<>(fail("must not be reached")); }});
  EXPECT_EQ(outcome(committed), "Could not update content; moved files were restored: File exists (os error 17)");
  EXPECT_THAT(names_in(folder.path()), ElementsAre("a", "b", "c", "moved-c"));
}

TEST_F(ContentMoves, NameTheFileThatCouldNotBeTakenBack) {
  const auto committed = commit_content_moves(moves, {.complete = [&]() -> Result<> {
                                                put_file(folder / "b", "a newcomer");
                                                return fail("Disk full");
                                              }});
  EXPECT_EQ(
      outcome(committed),
      fmt::format("Content update failed: Disk full. Could not restore: {}: File exists (os error 17)", folder / "b"));
  EXPECT_THAT(names_in(folder.path()), ElementsAre("a", "b", "c", "moved-b"));
}

}  // namespace
}  // namespace velmor
