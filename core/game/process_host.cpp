/*
 * Runs at most one game per instance and follows it from start to end. A start spawns the process
 * under the lock of `runs`, hands the game to a watcher in the pool and announces two phases; the
 * watcher then captures output, saves play time at intervals and announces the end. Announced
 * changes are made under that lock, and the listener is called after its release. A game's token
 * must be in the redactor before the spawn, because the watcher copies the redactor once. Closing
 * first bars new starts, then stops the games and waits for their watchers.
 */
#include "game/process_host.h"

#include <algorithm>
#include <latch>

#include "base/blocking_pool.h"
#include "base/cleanup.h"
#include "game/game_process.h"
#include "game/java_command.h"
#include "game/logs/live_log.h"
#include "game/play_time.h"
#include "game/running_games.h"

namespace velmor {
namespace {

/// The most play time that is lost when the launcher is killed.
constexpr auto play_time_save_interval = 60s;

// Shared by the run, the watcher and whoever is stopping it, so it outlives the moment when the
// run lets go of it.
struct Game {
  GameProcess process;
  GameSession session;
  /// Opens when the listener has heard of the start, so that it cannot hear of the end first.
  std::latch announced{1};
};

/// The game and its status change under one lock: whoever sees a final phase also sees that the game is gone.
struct Run {
  /// Without the lines and the play time, which are added when it is read.
  RunStatus status;
  LiveLog log;
  std::shared_ptr<Game> game;

  // Each line raises the revision, so a reader who compares revisions notices new output even
  // though the listener is not told of it.
  void add_line(LogMessage::Source source, std::string text, std::uint64_t time = unix_milliseconds()) {
    log.append({source, std::move(text), time});
    ++status.revision;
  }

  // Progress belongs to the phase that is left, so it is cleared. The message is copied into the
  // status first, because the log then takes it over.
  void enter(RunPhase phase, std::string message) {
    status.phase = phase;
    status.message = message;
    status.progress.reset();
    add_line(LogMessage::Launcher, std::move(message));
  }
};

// A stop is checked first: a game that was ended on request often has a nonzero exit code, which
// would otherwise read as a failure.
std::pair<RunPhase, std::string> describe_end(const Result<int>& exit_code, bool was_stopped) {
  if (was_stopped) return {RunPhase::stopped, "Minecraft was stopped"};
  if (!exit_code) return {RunPhase::failed, exit_code.error().wrapped_in("Lost track of the game process").text()};
  if (*exit_code == 0) return {RunPhase::exited, "Minecraft closed"};
  return {RunPhase::failed, fmt::format("Minecraft exited with code {}; see the log for details", *exit_code)};
}

}  // namespace

/// Lock order: `runs`, then the play time.
struct ProcessHost::State {
  explicit State(const Path& directory) : data_directory(directory), play_time(directory), running(directory) {}

  struct Runs {
    std::map<Uuid, Run> by_instance;
    bool is_closing = false;

    const Run* find(Uuid id) const { return by_instance.contains(id) ? &by_instance.at(id) : nullptr; }
    std::shared_ptr<Game> game_of(Uuid id) const { return find(id) ? find(id)->game : nullptr; }
  };

  const Path data_directory;
  PlayTimeJournal play_time;
  /// Changed and read only under the lock of `runs`.
  const RunningGames running;
  Guarded<Runs> runs;
  Guarded<StatusListener> listener;
  Guarded<Redactor> redactor;
  /// Declared last, so that the watchers end before anything that they use.
  BlockingPool watchers;

  // Creates the run on first use. The reference stays valid while other instances are added, since
  // a std::map does not move its elements, but it may be used only while `runs` is locked.
  Run& run_of(Runs& all, Uuid id) const {
    const auto known = all.by_instance.find(id);
    if (known != all.by_instance.end()) return known->second;
    return all.by_instance.emplace(id, Run{.log = LiveLog(data_directory)}).first->second;
  }

  // The caller holds the lock of `runs` when it passes a run. Null stands for an instance without
  // one, which still gets its play time from earlier launches.
  RunStatus snapshot(Uuid id, const Run* run) const {
    auto status = run ? run->status : RunStatus();
    if (run) status.logs = run->log.newest_lines();
    const auto played = play_time.play_time(id);
    status.has_played = played.has_value();
    // Whole seconds, rounded down: 59,999 ms gives 59.
    status.playtime_seconds = played.value_or(0ms) / 1s;
    return status;
  }

  /// Applies `change`, and tells the listener unless it answers false.
  void announce(Uuid id, const std::function<bool(Run&)>& change) {
    auto all = runs.lock();
    auto& run = run_of(*all, id);
    if (!change(run)) return;
    auto status = snapshot(id, &run);
    // The snapshot is complete by now. Releasing the lock before the call lets the listener call
    // back into the host without a deadlock.
    all.unlock();
    if (const auto tell = listener.copy()) tell(id, std::move(status));
  }

  /// A game's phases only move forward, and nothing follows its end.
  void advance(const Game& game, RunPhase phase, std::string message) {
    announce(game.session.instance_id, [&](Run& run) {
      // Comparing the game keeps a late call for an ended game away from its successor. The phase
      // check relies on the order of the enumerators: when a stop is announced before the start
      // has got to "running", that later "running" is dropped.
      if (run.game.get() != &game || run.status.phase >= phase) return false;
      run.enter(phase, std::move(message));
      return true;
    });
  }

  Result<std::shared_ptr<Game>> spawn(const os::Command& command, GameSession session) {
    const auto id = session.instance_id;
    // Held to the end, so that checking, starting and storing are one step: two starts of an
    // instance cannot both pass, and a game is either refused by a closing host or visible to it.
    const auto all = runs.lock();
    if (all->is_closing) return fail("Launcher is closing");
    if (all->game_of(id)) return fail("Instance is already running");
    auto process = TRY(os::Process::start(command).context("Java game process could not start"));
    // Before anyone hears that it runs: a launcher killed from then on leaves the game known to the next start.
    if (const auto identity = os::identify_process(process.id())) {
      if (auto recorded = running.record(id, *identity); !recorded) {
        process.kill().ignore();
        // Waits for the killed process, so that none is left when the failure is returned.
        process.wait().ignore();
        return fail(std::move(recorded).error().wrapped_in("Java game process could not start"));
      }
    }

    auto& run = run_of(*all, id);
    run.game.reset(new Game{GameProcess(std::move(process), command.directory), std::move(session)});
    // Set directly, without a log line or an announcement. A phase left over from an earlier run
    // has to go, because advance() accepts only a higher one.
    run.status.phase = RunPhase::preparing;
    run.status.pid = run.game->process.id();
    run.status.exit_code.reset();
    play_time.begin_session(id);
    // The lambda holds its own reference, which keeps the game alive after the run has dropped it.
    watchers.run([this, game = run.game] { watch(*game); });
    return run.game;
  }

  void watch(Game& game) {
    const auto id = game.session.instance_id;
    const auto secrets = redactor.copy();
    // Without this wait a game that exits at once could have its end announced before its start.
    game.announced.wait();

    // Due at once, so the first batch of output also saves the play time and the file soon knows
    // of the session; after that at most one save a minute happens here.
    auto next_save = Clock::now();
    const auto exit_code = game.process.watch([&](std::vector<std::string> lines) {
      for (auto& line : lines) secrets.redact(line);
      capture(id, std::move(lines));
      if (Clock::now() < next_save) return;
      play_time.save();
      next_save = Clock::now() + play_time_save_interval;
    });
    // Closed before the announcement, so that the final status holds the full total, and saved
    // before the watcher ends, which stop_all_games() waits for.
    play_time.end_session(id);
    play_time.save();

    auto end = describe_end(exit_code, game.process.was_stopped());
    // Unlike advance(), this applies whatever the phase is. The record on disk, the game and the
    // phase change under one lock, so nobody who takes it sees the instance half ended.
    announce(id, [&](Run& run) {
      running.forget(id);
      run.game.reset();
      run.status.pid.reset();
      if (exit_code) run.status.exit_code = *exit_code;
      run.enter(end.first, std::move(end.second));
      return true;
    });
  }

  void capture(Uuid id, std::vector<std::string> lines) {
    // Lines that arrive together share one time.
    const auto now = unix_milliseconds();
    const auto all = runs.lock();
    auto& run = run_of(*all, id);
    for (auto& line : lines) run.add_line(LogMessage::Game, std::move(line), now);
  }
};

Result<std::unique_ptr<ProcessHost>> ProcessHost::create(const Path& data_directory) {
  auto state = std::make_unique<State>(data_directory);
  TRY(state->play_time.load());
  state->running.tidy();
  return std::unique_ptr<ProcessHost>(new ProcessHost(std::move(state)));
}

ProcessHost::ProcessHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

ProcessHost::~ProcessHost() { stop_all_games(); }

void ProcessHost::set_status_listener(StatusListener listener) { *state_->listener.lock() = std::move(listener); }

void ProcessHost::clear_status_listener() { set_status_listener(nullptr); }

RunStatus ProcessHost::instance_run_status(Uuid id) const {
  // The temporary lock lives until the whole return expression is evaluated, so the run that
  // find() points to cannot change while it is copied.
  return state_->snapshot(id, state_->runs.lock()->find(id));
}

void ProcessHost::reset_run_status(Uuid id) {
  const auto all = state_->runs.lock();
  auto& run = state_->run_of(*all, id);
  // Both counters go on instead of starting at zero: revision 7 of session 2 becomes revision 8 of
  // session 3. A reader can thus tell the new run from the old one. The listener is not told.
  run.status = {.revision = run.status.revision + 1, .log_session = run.status.log_session + 1};
  run.log = LiveLog(state_->data_directory);
}

void ProcessHost::set_run_phase(Uuid id, RunPhase phase, std::string_view message) {
  state_->announce(id, [&](Run& run) {
    run.enter(phase, std::string(message));
    return true;
  });
}

void ProcessHost::set_run_progress(Uuid id, RunProgress progress) {
  const auto all = state_->runs.lock();
  auto& status = state_->run_of(*all, id).status;
  status.progress = std::move(progress);
  ++status.revision;
}

void ProcessHost::log_launcher_line(Uuid id, std::string_view text) {
  state_->run_of(*state_->runs.lock(), id).add_line(LogMessage::Launcher, std::string(text));
}

Result<LiveLogPage> ProcessHost::live_log_page_for(Uuid id, std::uint64_t session, std::uint64_t offset) const {
  const auto all = state_->runs.lock();
  const auto* run = all->find(id);
  if (!run) return LiveLogPage();

  const auto current = run->status.log_session;
  const auto total = run->log.line_count();
  const auto start = session == current ? std::min(offset, total) : 0;
  const auto end = std::min(start + live_log_page_lines, total);
  auto messages = TRY(run->log.read(start, end));
  return LiveLogPage{current, end, total, std::move(messages)};
}

Redactor ProcessHost::redactor() const { return state_->redactor.copy(); }

Result<> ProcessHost::start_game_process(Uuid id, const LaunchPlan& plan, const PlayerCredentials& player,
                                         std::optional<PlayingPack> modpack) {
  const auto command = TRY(game_command(plan, player));
  // After the command is known to be valid, but before the spawn, whose watcher may copy the
  // redactor right away.
  state_->redactor.lock()->add_secret(player.access_token);
  const auto game = TRY(state_->spawn(command, {id, player.id, std::move(modpack)}));
  // Lets the watcher go on when this function returns, after both phases below have been
  // announced, and also if an exception leaves it early.
  const Cleanup release_watcher([&] { game->announced.count_down(); });
  state_->advance(*game, RunPhase::starting, "Starting Minecraft");
  state_->advance(*game, RunPhase::running, "Minecraft is running");
  return {};
}

Result<> ProcessHost::stop_game_process(Uuid id) {
  // Only the lookup is locked. The game may end meanwhile; advance() then finds it gone and
  // changes nothing.
  const auto game = state_->runs.lock()->game_of(id);
  if (!game) return fail("Instance is not running");
  TRY(game->process.stop());
  state_->advance(*game, RunPhase::stopping, "Stop requested; waiting for process exit");
  return {};
}

void ProcessHost::stop_all_games() {
  // Must come first: a start that got the lock earlier is in the list below, and a later one is
  // refused.
  state_->runs.lock()->is_closing = true;
  for (const auto& session : game_sessions()) stop_game_process(session.instance_id).ignore();
  state_->watchers.wait_until_idle();
}

bool ProcessHost::is_instance_running(Uuid id) const { return state_->runs.lock()->game_of(id) != nullptr; }

bool ProcessHost::is_instance_in_play(Uuid id) const {
  // The lock also covers the question to `running`, which must not be asked while a watcher
  // forgets a game.
  const auto all = state_->runs.lock();
  return all->game_of(id) || state_->running.is_running(id);
}

bool ProcessHost::is_any_instance_in_play(const std::vector<Uuid>& ids) const {
  const auto all = state_->runs.lock();
  return std::ranges::any_of(ids, [&](Uuid id) { return all->game_of(id) != nullptr; }) ||
         state_->running.is_any_running(ids);
}

bool ProcessHost::has_game_sessions() const { return !game_sessions().empty(); }

std::vector<GameSession> ProcessHost::game_sessions() const {
  const auto all = state_->runs.lock();
  std::vector<GameSession> sessions;
  for (const auto& [id, run] : all->by_instance) {
    if (run.game) sessions.push_back(run.game->session);
  }
  return sessions;
}

std::map<Uuid, std::uint64_t> ProcessHost::read_last_played_times() const {
  return state_->play_time.last_played_times();
}

}  // namespace velmor
