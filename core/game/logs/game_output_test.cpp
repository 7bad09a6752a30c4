/*
 * Runs whole streams through GameOutput and compares the texts that come out, for well-formed
 * events, broken ones and an overlong line.
 */
#include "game/logs/game_output.h"

#include "support/support.h"

namespace velmor {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;
using testing::SizeIs;

std::vector<std::string> lines_of(std::string_view stream, std::size_t block_size = 4096) {
  std::vector<std::string> lines;
  GameOutput output([&](std::string line) { lines.push_back(std::move(line)); });
  for (std::size_t at = 0; at < stream.size(); at += block_size) output.add(stream.substr(at, block_size));
  output.finish();
  return lines;
}

TEST(GameOutput, EventsBecomeLinesHoweverTheStreamIsCut) {
  const std::string stream =
      "plain\r\n"
      "\n"
      "<log4j:Event logger=\"a\" timestamp=\"1700000007123\" level=\"ERROR\" thread=\"R&amp;D\">\r\n"
      "  <log4j:Message><![CDATA[a <b> ]]]]><![CDATA[> c]]></log4j:Message>\r\n"
      "  <log4j:Throwable><![CDATA[Oops\n\tat Main\n]]></log4j:Throwable>\r\n"
      "</log4j:Event>\r\n\r\n"
      "unfinished";
  // Blocks of one byte split every tag and every "\r\n"; 4096 takes the stream whole. The empty
  // line before the event must stay and the one after it must go. Only the seconds are fixed,
  // since hours and minutes depend on the time zone.
  for (const auto block_size : {1, 7, 4096}) {
    EXPECT_THAT(
        lines_of(stream, block_size),
        ElementsAre("plain",
                    "",
                    MatchesRegex("\\[[0-9]{2}:[0-9]{2}:27\\] \\[R&D/ERROR\\]: a <b> \\]\\]> c\nOops\n\tat Main"),
                    "unfinished"));
  }
}

// Covers three ways to give up: a second start tag interrupts the first event, the second closes
// but does not parse, and the third meets the end of the stream.
TEST(GameOutput, ABrokenEventLosesNoLine) {
  EXPECT_THAT(
      lines_of("<log4j:Event a=\"\">\ncut off by a crash\n<log4j:Event <>\n</log4j:Event>\n<log4j:Event b"),
      ElementsAre("<log4j:Event a=\"\">", "cut off by a crash", "<log4j:Event <>", "</log4j:Event>", "<log4j:Event b"));
}

// The line spans 256 blocks, and "next" shows that none of its surplus leaks into the following
// line.
TEST(GameOutput, AnEndlessLineIsCut) {
  EXPECT_THAT(lines_of(std::string(1 << 20, 'x') + "\nnext\n"),
              ElementsAre(SizeIs(GameOutput::max_line_bytes), "next"));
}

}  // namespace
}  // namespace velmor
