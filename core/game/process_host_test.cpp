// The shell stands in for Java here: it starts fast enough to run into the races between a game's start, stop and end.
#include "game/process_host.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "base/guarded.h"
#include "os/process.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

// Collects every status that the host announces. They arrive on the test's thread and on the
// watchers' threads, hence the lock and the condition variable.
class ProcessHostTest : public testing::Test {
 protected:
  ProcessHostTest() {
    host->set_status_listener([this](Uuid, RunStatus status) {
      heard.lock()->push_back(std::move(status));
      heard_more.notify_all();
    });
  }

  Result<> start(std::string script) {
    // The script runs in the sandbox folder, which is also the host's data directory.
    const LaunchPlan plan{.java = {"/bin/sh", 8}, .directory = folder.path(), .args = {"-c", std::move(script)}};
    return host->start_game_process(id, plan, player, PlayingPack{"Skyblock"});
  }

  RunStatus wait_for_end() {
    // Ends of earlier rounds stay in the list, so only one with the current log session counts.
    // The whole list is searched each time, which also finds an end that was heard before the wait
    // began.
    const auto session = host->instance_run_status(id).log_session;
    const auto is_end = [&](const RunStatus& status) {
      return is_final(status.phase) && status.log_session == session;
    };
    auto statuses = heard.lock();
    heard_more.wait(statuses, [&] { return std::ranges::any_of(*statuses, is_end); });
    return *std::ranges::find_if(*statuses, is_end);
  }

  Sandbox folder;
  const Uuid id = Uuid::random();
  const PlayerCredentials player{Uuid::random(), "Robin", "opaque-secret"};
  Guarded<std::vector<RunStatus>> heard;
  std::condition_variable heard_more;
  // Declared last and so destroyed first: its destructor stops the games, and their last
  // announcements still use the list and the condition variable above.
  std::unique_ptr<ProcessHost> host = must(ProcessHost::create(folder.path()));
};

TEST_F(ProcessHostTest, AStopThatRacesTheEndLeavesAFinalPhase) {
  std::uint64_t revision = 0;
  for (int round = 0; round < 100; ++round) {
    host->reset_run_status(id);
    // Odd rounds end by themselves at about the time of the stop, even rounds end only because of
    // it.
    must(start(round % 2 ? "exit 0" : "exec sleep 600"));
    host->stop_game_process(id).ignore();
    const auto end = wait_for_end();

    const auto status = host->instance_run_status(id);
    // An equal revision proves that nothing was entered after the end, such as a late "stopping".
    ASSERT_EQ(status.revision, end.revision);
    // The exchange compares with the previous round and stores the new value; a reset must not set
    // the revision back.
    ASSERT_GT(status.revision, std::exchange(revision, status.revision));
    ASSERT_FALSE(host->is_instance_running(id));
  }
}

TEST_F(ProcessHostTest, AHelperThatKeepsThePipesOpenDoesNotHideTheEnd) {
  // The helper lives until the folder is deleted.
  must(start(fmt::format("while [ -d {} ]; do sleep 0.1; done & printf 'last words'; exit 3", folder.path())));
  const auto end = wait_for_end();

  EXPECT_EQ(end.exit_code, 3);
  // The last line is the launcher's own message about the exit, so the game's output comes just
  // before it. It arrives although it has no line break and the helper still holds the pipe.
  EXPECT_EQ(end.logs.at(end.logs.size() - 2).text, "last words");
  std::vector<RunPhase> phases;
  for (const auto& status : heard.copy()) phases.push_back(status.phase);
  // "Preparing" is missing because the spawn sets it without an announcement.
  EXPECT_THAT(phases, ElementsAre(RunPhase::starting, RunPhase::running, RunPhase::failed));
}

// Two hosts share a data directory here, and the second knows the game only from the record on
// disk.
TEST_F(ProcessHostTest, TheNextStartKnowsAGameThatStillRunsUntilItEnds) {
  must(start("exec sleep 600"));
  // As the next start of a launcher that was killed finds it.
  const auto next = must(ProcessHost::create(folder.path()));
  EXPECT_FALSE(next->is_instance_running(id));
  EXPECT_TRUE(next->is_instance_in_play(id));
  EXPECT_TRUE(next->is_any_instance_in_play({Uuid::random(), id}));
  EXPECT_FALSE(next->is_any_instance_in_play({Uuid::random()}));

  must(host->stop_game_process(id));
  wait_for_end();
  // Forgotten by the time its end is heard, not only once someone looks.
  EXPECT_EQ(names_in(folder / "running-games"), std::vector<std::string>{});
  EXPECT_FALSE(next->is_instance_in_play(id));
  EXPECT_FALSE(host->is_instance_in_play(id));
}

TEST_F(ProcessHostTest, RefusesWhatCannotStart) {
  // An unknown placeholder fails while the command is built, before any process exists.
  EXPECT_EQ(outcome(start("echo ${unknown}")), "Unresolved launch argument");
  EXPECT_THAT(outcome(host->start_game_process(id, {.java = {folder / "missing"}}, player, {})),
              HasSubstr("Java game process could not start: No such file"));
  EXPECT_EQ(outcome(host->stop_game_process(id)), "Instance is not running");
  // The next start could not know of a game that outlived the launcher, so none is left to run.
  put_file(folder / "running-games", "");
  EXPECT_THAT(outcome(start("exec sleep 600")), HasSubstr("Java game process could not start: "));
  EXPECT_FALSE(host->is_instance_in_play(id));
  // No process works in the folder any more, so the killed one is really gone and not merely
  // unlisted.
  EXPECT_FALSE(os::is_folder_in_use(folder.path()));
  std::filesystem::remove(folder / "running-games");

  must(start("exec sleep 600"));
  EXPECT_EQ(outcome(start("true")), "Instance is already running");
  EXPECT_EQ(host->game_sessions().at(0).player_id, player.id);

  // Returns only when the watcher has finished, so the sessions can be checked at once without
  // waiting.
  host->stop_all_games();
  EXPECT_FALSE(host->has_game_sessions());
  EXPECT_EQ(outcome(start("true")), "Launcher is closing");
}

TEST_F(ProcessHostTest, PlayTimeAddsUpAcrossRestarts) {
  const auto path = folder / "playtime.json";
  // One millisecond short of a minute, so that a sleep of 10 ms is enough to reach 60 whole
  // seconds. The file has no last played times, which must load as well.
  put_file(path, fmt::format(R"({{"schema": 1, "totals": {{"{}": 59999}}}})", id));
  host = must(ProcessHost::create(folder.path()));
  must(start("exec sleep 0.01"));
  while (host->is_instance_running(id)) std::this_thread::yield();

  // The new host reads the file before the assignment destroys the old one. That works because the
  // loop above ends only after the watcher has saved the play time.
  host = must(ProcessHost::create(folder.path()));
  EXPECT_GE(host->instance_run_status(id).playtime_seconds, 60u);
  EXPECT_TRUE(host->read_last_played_times().contains(id));
}

// Covers text that is not JSON and a schema that is too new. Creating a host has to fail in both
// cases, since a host that started with empty records would overwrite the file at its next save.
TEST_F(ProcessHostTest, AJournalThatCannotBeReadIsLeftAlone) {
  for (const auto& [text, failure] : {
           std::pair{"{", "Could not read playtime.json; the original file has been preserved"},
           std::pair{R"({"schema": 2})", "needs a newer launcher"},
       }) {
    const auto path = put_file(folder / "playtime.json", text);
    EXPECT_THAT(outcome(ProcessHost::create(folder.path())), HasSubstr(failure));
    EXPECT_EQ(file_text(path), text);
  }
}

}  // namespace
}  // namespace velmor
