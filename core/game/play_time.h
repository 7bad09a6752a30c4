// How long, and when last, each instance was played. Reading never waits for the disk: the main thread does it.
#pragma once

#include <map>

#include "base/guarded.h"
#include "base/path.h"
#include "base/time.h"
#include "base/uuid.h"

namespace velmor {

class PlayTimeJournal {
 public:
  /// In milliseconds; a point in time counts them from the Unix epoch.
  using ByInstance = std::map<Uuid, std::uint64_t>;

  struct Records {
    std::uint32_t schema = 1;
    ByInstance totals;
    ByInstance last_played;
  };

  explicit PlayTimeJournal(const Path& data_directory) : path_(data_directory / "playtime.json") {}

  Result<> load();
  /// With the open sessions counted up to now. A failure is reported; the next save makes up for it.
  void save();

  void begin_session(Uuid id);
  void end_session(Uuid id);

  /// None for an instance that was never played.
  std::optional<Milliseconds> play_time(Uuid id) const;
  ByInstance last_played_times() const { return state_.lock()->records.last_played; }

 private:
  struct State {
    Records records;
    std::map<Uuid, Stopwatch> sessions;
  };

  static void add_session(Records& records, Uuid id, const Stopwatch& session);

  Path path_;
  /// Taken before `state_`, so that an older state never replaces a newer one in the file.
  std::mutex saving_;
  Guarded<State> state_;
};

}  // namespace velmor
