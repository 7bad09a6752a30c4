/*
 * Runs RunningGames against real processes and a data folder of its own. The fixture starts a
 * sleeping process and takes its identity; the tests record it as it is, altered or beside
 * leftovers, then check both the answers and which files remain.
 */
#include "game/running_games.h"

#include <filesystem>

#include "files/atomic_write.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

class RunningGamesTest : public testing::Test {
 protected:
  // Ends the sleeper when a test is over, passed or not; the wait after the kill reaps it, so that
  // no zombie is left.
  ~RunningGamesTest() override {
    game.kill().ignore();
    game.wait().ignore();
  }

  Path file_of(Uuid id) const { return data / "running-games" / fmt::format("{}.json", id); }

  const Sandbox data;
  const RunningGames games{data.path()};
  // With exec the shell becomes the sleep itself under the same process number, so the kill
  // reaches it and no child outlives the test.
  os::Process game = must(os::Process::start({.program = "/bin/sh", .arguments = {"-c", "exec sleep 600"}}));
  const os::ProcessIdentity identity = os::identify_process(game.id()).value();
};

TEST_F(RunningGamesTest, ARecordHoldsOnlyWhileItsVeryProcessRuns) {
  struct Case {
    std::string_view what;
    std::optional<os::ProcessIdentity> recorded;
    std::string_view text = {};
    bool runs = false;
  };
  const Case cases[] = {
      {"the game", identity, {}, true},
      {"one that took its number over", os::ProcessIdentity{identity.id, identity.start_time + 1, identity.boot}},
      {"the game before a reboot", os::ProcessIdentity{identity.id, identity.start_time, "another boot"}},
      {"a damaged record", std::nullopt, R"({"pid":)"},
      {"no record"},
  };
  std::vector<Uuid> others;
  for (const auto& [what, recorded, text, runs] : cases) {
    SCOPED_TRACE(what);
    const auto id = Uuid::random();
    if (recorded) must(games.record(id, *recorded));
    if (!text.empty()) put_file(file_of(id), text);

    EXPECT_EQ(games.is_running(id), runs);
    // Each look drops a record that holds nothing.
    EXPECT_EQ(std::filesystem::exists(file_of(id)), runs);
    // For a record that does not hold, the call above has dropped the file already, so this one
    // finds no entry for the id.
    EXPECT_EQ(games.is_any_running({Uuid::random(), id}), runs);
    if (!runs) others.push_back(id);
  }
  EXPECT_FALSE(games.is_any_running(others));
}

TEST_F(RunningGamesTest, TheStartDropsTheRecordsOfEndedGamesAndWhatInterruptedWritesLeft) {
  const auto playing = Uuid::random();
  const auto ended = Uuid::random();
  must(games.record(playing, identity));
  auto other = must(os::Process::start({.program = "/bin/sh", .arguments = {"-c", "exec sleep 600"}}));
  must(games.record(ended, os::identify_process(other.id()).value()));
  must(other.kill());
  // Reaped before tidy looks, or the ended process would still hold its number as a zombie.
  must(other.wait());
  // As a launcher killed in the middle of a write leaves it: a temporary that no destructor removed.
  Path left;
  {
    const auto written = must(TemporaryFile::inside(data / "running-games"));
    left = written.path();
    std::filesystem::create_hard_link(left, data / "kept");
  }
  // The destructor removed only its own name for the file; the second link kept the contents,
  // which now return under that name.
  std::filesystem::rename(data / "kept", left);
  ASSERT_EQ(names_in(data / "running-games").size(), 3u);

  games.tidy();
  EXPECT_EQ(names_in(data / "running-games"), std::vector<std::string>{fmt::format("{}.json", playing)});
  EXPECT_TRUE(games.is_running(playing));
}

}  // namespace
}  // namespace velmor
