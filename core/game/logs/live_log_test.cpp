/*
 * Fills logs with numbered lines, so that each text shows which line was read.
 */
#include "game/logs/live_log.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

LiveLog log_of_numbers(const Path& folder, int count) {
  LiveLog log(folder);
  for (int line = 0; line < count; ++line) log.append({.text = std::to_string(line)});
  return log;
}

TEST(LiveLog, ReadsAnyRangeAndLeavesNoFile) {
  Sandbox folder;
  const auto log = log_of_numbers(folder.path(), 1000);
  // Of 1000 lines, 768 are in the file and 232 in memory. The ranges cross a block border, match
  // one block, run from file into memory, and are empty at the end.
  for (const auto& [start, end] : {std::pair{0u, 1000u}, {255, 257}, {256, 512}, {700, 999}, {1000, 1000}}) {
    const auto lines = must(log.read(start, end));
    ASSERT_EQ(lines.size(), end - start);
    for (auto line = start; line < end; ++line) ASSERT_EQ(lines[line - start].text, std::to_string(line));
  }
  EXPECT_THAT(names_in(folder.path()), testing::IsEmpty());
}

TEST(LiveLog, KeepsTheNewestLinesWhenItsFileFails) {
  Sandbox folder;
  const auto log = log_of_numbers(folder / "missing", 1000);
  EXPECT_THAT(outcome(log.read(0, 1)), testing::StartsWith("Could not store the live log"));
  EXPECT_EQ(log.newest_lines().front().text, "500");
  EXPECT_EQ(log.newest_lines().back().text, "999");
}

}  // namespace
}  // namespace velmor
