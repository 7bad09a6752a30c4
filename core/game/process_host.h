// Starts games, watches them and stops them, and keeps each instance's run status, live log and play time.
// Every member may be called from any thread. The listener is called with none of the host's locks held.
#pragma once

#include <memory>

#include "game/game_session.h"
#include "game/launch_plan.h"
#include "game/logs/redaction.h"
#include "game/run_status.h"

namespace velmor {

class ProcessHost {
 public:
  static Result<std::unique_ptr<ProcessHost>> create(const Path& data_directory);
  /// Stops the games that still run.
  ~ProcessHost();

  void set_status_listener(StatusListener listener);
  void clear_status_listener();

  RunStatus instance_run_status(Uuid id) const;
  /// Begins a new run, with an empty live log.
  void reset_run_status(Uuid id);
  /// Also writes the message to the live log, and tells the listener.
  void set_run_phase(Uuid id, RunPhase phase, std::string_view message);
  void set_run_progress(Uuid id, RunProgress progress);

  void log_launcher_line(Uuid id, std::string_view text);
  /// Starts from the first line when `session` is not the current one.
  Result<LiveLogPage> live_log_page_for(Uuid id, std::uint64_t session, std::uint64_t offset) const;
  /// Knows the token of every game that was started here.
  Redactor redactor() const;

  Result<> start_game_process(Uuid id, const LaunchPlan& plan, const PlayerCredentials& player,
                              std::optional<PlayingPack> modpack);
  /// Asks the game to end, and ends it by force a few seconds later. Does not wait for that.
  Result<> stop_game_process(Uuid id);
  /// For good: no game starts afterwards. Returns when all have ended and their play time is saved.
  void stop_all_games();

  /// Whether this host runs a game of the instance.
  bool is_instance_running(Uuid id) const;
  /// Whether a game plays in the instance: one of this host's, or one that an earlier run of the launcher started and
  /// that outlived it.
  bool is_instance_in_play(Uuid id) const;
  /// The same for any of the instances.
  bool is_any_instance_in_play(const std::vector<Uuid>& ids) const;
  bool has_game_sessions() const;
  std::vector<GameSession> game_sessions() const;

  /// In milliseconds since the Unix epoch.
  std::map<Uuid, std::uint64_t> read_last_played_times() const;

 private:
  struct State;
  explicit ProcessHost(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace velmor
