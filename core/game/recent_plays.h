// The worlds and servers that were played last. The game overwrites its own note at every join, so the launcher reads
// it while the game runs and keeps the history itself.
#pragma once

#include "files/fingerprint.h"
#include "game/quick_play.h"

namespace velmor {

/// Takes no lock of its own: the launcher keeps it behind the recent-play lock.
class RecentPlays {
 public:
  explicit RecentPlays(const Path& data_directory) : path_(data_directory / "recent-play.json") {}

  /// Takes in what the games have noted since the last call, and forgets the instances that are gone. Newest first.
  Result<std::vector<RecentPlay>> list_recent_plays(const std::vector<Instance>& instances);

 private:
  Result<> load();
  Result<std::vector<RecentPlay>> read_new_joins(const Instance& instance);

  Path path_;
  /// None until the file has been read.
  std::optional<std::vector<RecentPlay>> plays_;
  /// The games' notes, as they were when they were last taken in.
  std::map<Path, Fingerprint> seen_;
};

}  // namespace velmor
