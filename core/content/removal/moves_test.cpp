/*
 * Runs the moves on files in a sandbox and checks, for a failure before, during and after the
 * renames, the message, the names left in the folder and which callbacks ran. Each test starts
 * from files a, b and c, with a move planned for each to its name prefixed by "moved-".
 */
#include "content/removal/moves.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;

struct ContentMoves : testing::Test {
  ContentMove move_of(const std::string& name) { return {put_file(folder / name, name), folder / ("moved-" + name)}; }

  /// Writes down which parts of the record ran, in order.
  MoveRecord noted(std::function<Result<>()> complete) {
    return {
        .begin = [this] { return steps.push_back("begin"), Result<>(); },
        .complete = [this, complete] { return steps.push_back("complete"), complete(); },
        .abandon = [this] { steps.push_back("abandon"); },
    };
  }

  Sandbox folder;
  // Must stay declared after the folder, since building these moves already creates their files in
  // it.
  std::vector<ContentMove> moves{move_of("a"), move_of("b"), move_of("c")};
  std::vector<std::string> steps;
};

TEST_F(ContentMoves, AreTakenBackWhenOneFails) {
  // Blocks the third move alone, so a and b have moved by then and must come back. The blocking
  // file itself stays.
  put_file(folder / "moved-c", "in the way");
  const auto committed = commit_content_moves(moves, noted([] { return Result<>(fail("must not be reached")); }));
  EXPECT_EQ(outcome(committed),
            fmt::format("Could not update content; moved files were restored: Could not set aside "
                        "{}: File exists (os error 17)",
                        folder / "c"));
  EXPECT_THAT(names_in(folder.path()), ElementsAre("a", "b", "c", "moved-c"));
  EXPECT_THAT(steps, ElementsAre("begin", "abandon"));
}

TEST_F(ContentMoves, StayUnmadeWhenTheirRecordCannotBegin) {
  const auto committed = commit_content_moves(moves,
                                              {
                                                  .begin = [] { return Result<>(fail("Disk full")); },
                                                  .abandon = [&] { steps.push_back("abandon"); },
                                              });
  EXPECT_EQ(outcome(committed), "Disk full");
  EXPECT_THAT(names_in(folder.path()), ElementsAre("a", "b", "c"));
  // The abandon callback is set here, so an empty list shows that a failed begin does not lead to
  // it.
  EXPECT_THAT(steps, ElementsAre());
}

TEST_F(ContentMoves, NameTheFileThatCouldNotBeTakenBack) {
  const auto committed = commit_content_moves(moves, noted([&]() -> Result<> {
                                                // All three files have moved when this runs, so the
                                                // name b is free for the newcomer. The way back then
                                                // restores c, fails on b and still goes on to a.
                                                put_file(folder / "b", "a newcomer");
                                                return fail("Disk full");
                                              }));
  EXPECT_EQ(
      outcome(committed),
      fmt::format("Content update failed: Disk full. Could not restore: {}: File exists (os error 17)", folder / "b"));
  EXPECT_THAT(names_in(folder.path()), ElementsAre("a", "b", "c", "moved-b"));
  // The record of the moves in flight is kept, for whoever puts back the rest.
  EXPECT_THAT(steps, ElementsAre("begin", "complete"));
}

}  // namespace
}  // namespace velmor
