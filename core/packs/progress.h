// The progress of one pack install, reported from the run and its file workers at once and handed to one sink as
// whole records. The sink is called under the progress's lock, so that records arrive in the order of the changes;
// it must return quickly and must not call back into the progress.
//
// The cancel token is how a pause reaches every step. It leaves `running` once, by compare-and-exchange: to `pause`
// when the player pauses, or to `saving` when the run commits, so that a pause can never cut a commit in two.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

#include "base/guarded.h"
#include "base/time.h"
#include "base/uuid.h"
#include "content/store/manual_downloads.h"

namespace velmor {

enum class CancelState : std::uint8_t { running, pause_requested, saving };

struct CancelFlag {
  std::atomic<CancelState> state = CancelState::running;
  /// Stopped with a pause, so that a download from a silent server ends at once too.
  std::stop_source stop;
};
using CancelToken = std::shared_ptr<CancelFlag>;

CancelToken new_cancel_token();
bool is_flag_set(const CancelToken& token);
/// True when this call moved the token from running to a pause.
bool request_pause(const CancelToken& token);

/// The failure of every step that finds a pause requested.
Failure paused();

struct Checkpoint {
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;
  bool operator==(const Checkpoint&) const = default;
};
VELMOR_JSON_CODEC(Checkpoint);

enum class PackPhase : std::uint8_t { resolving, archive, files, overrides, finalizing, saving };

struct PackProgressEvent {
  std::string stage;
  PackPhase phase = PackPhase::resolving;
  std::uint64_t overrides_total = 0;
  std::uint64_t overrides_completed = 0;
  bool waiting_for_files = false;
  std::vector<ManualFile> manual_files;
  std::uint64_t completed = 0;
  std::optional<std::uint64_t> total;
  std::uint64_t bytes = 0;
  std::optional<std::uint64_t> total_bytes;
  std::uint64_t verified_bytes = 0;
  std::optional<std::uint64_t> bytes_per_second;
  std::optional<Checkpoint> resume_checkpoint;
};
VELMOR_JSON_CODEC(PackProgressEvent);

using PackProgressSink = std::function<void(PackProgressEvent)>;

/// Shows an earlier run's position while this run is still behind it on the same byte total.
PackProgressEvent stamp_progress_bytes(PackProgressEvent event, const std::optional<Checkpoint>& checkpoint);

class PackInstallProgress {
 public:
  PackInstallProgress(Uuid id, PackProgressSink sink, CancelToken token);

  Uuid id() const { return id_; }
  const CancelToken& token() const { return token_; }
  bool is_pause_requested() const { return is_flag_set(token_); }
  std::stop_token stop_token() const { return token_->stop.get_token(); }
  /// Where a version switch stages the new version: beside the instance directory.
  std::optional<Path> staging_parent;

  void set_stage(PackPhase phase, std::string stage);
  void begin_transfer(std::string stage, std::optional<std::uint64_t> files, std::uint64_t total_bytes);
  /// The empty name stands for the pack archive.
  void report_file_bytes(const std::string& name, std::uint64_t received);
  void finish_file(const std::string& name, std::uint64_t size);
  void add_bytes(std::uint64_t count);
  /// Replaces an announced size in the byte total by the real one.
  Result<> adjust_total(std::uint64_t announced, std::uint64_t real);
  void enter_overrides_stage(std::uint64_t count);
  void update_manual_files(std::vector<ManualFile> files);
  void flag_waiting_for_files();
  /// Fails with the pause when one was requested first.
  Result<> enter_saving_stage();
  PackProgressEvent snapshot() const;

 private:
  struct State {
    PackProgressEvent event;
    std::map<std::string, std::uint64_t> in_progress;
    std::uint64_t received = 0;
    std::deque<std::pair<Clock::time_point, std::uint64_t>> samples;
    std::optional<std::uint64_t> smoothed;
    Clock::time_point last_publish = Clock::now();
  };

  void publish(State& state, bool forced);
  static void recount(State& state);

  const Uuid id_;
  const PackProgressSink sink_;
  const CancelToken token_;
  Guarded<State> state_;
};

std::shared_ptr<PackInstallProgress> new_pack_progress(
    Uuid id, PackProgressSink sink = [](PackProgressEvent) {});

}  // namespace velmor
