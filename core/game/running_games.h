// What the disk remembers of the games that the launcher started: one small file for each, written as soon as the game
// runs and removed when its end is seen. A killed launcher cannot remove it, so the next start still knows a game that
// outlived it. A game is known by the identity of its process, never by the folder it works in, where a shell or an
// editor may work as well; a reused process number or a reboot matches no file.
#pragma once

#include "base/uuid.h"
#include "os/process.h"

namespace velmor {

/// Not locked: the process host calls it under its own lock, so that no check drops the file of a game that starts.
class RunningGames {
 public:
  explicit RunningGames(const Path& data_directory);

  /// Drops what interrupted writes and ended games left. Before any game starts.
  void tidy() const;
  Result<> record(Uuid id, const os::ProcessIdentity& game) const;
  void forget(Uuid id) const;
  /// Whether the game recorded for the instance still runs. The file of a game that has ended is dropped.
  bool is_running(Uuid id) const;
  /// The same for any of the instances, with one look at the folder.
  bool is_any_running(const std::vector<Uuid>& ids) const;

 private:
  Path file_of(Uuid id) const;
  /// Drops the file when its game has ended, or when it is damaged and so holds nothing.
  bool is_recorded_game_running(Uuid id) const;

  Path folder_;
};

}  // namespace velmor
