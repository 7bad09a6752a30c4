// Finishing removed mods beside other work. A finish only deletes what the player removed already, so it holds up no
// other work: while anyone holds the gate, the batch waits here until nobody does, and at the latest for the next
// start, which finishes every batch that is still removed. Until then the batch can be undone as before, and its
// finish then finds nothing left to do.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "launcher/launcher.h"

namespace velmor {

class RemovalFinisher {
 public:
  /// Keeps no counted reference: the launcher owns this, and its end ends the thread.
  explicit RemovalFinisher(Launcher& launcher) : launcher_(launcher) {}
  RemovalFinisher(const RemovalFinisher&) = delete;
  RemovalFinisher& operator=(const RemovalFinisher&) = delete;

  /// Finishes the batch once nobody holds the gate. A failure then goes to standard error, and the batch stays
  /// removed for a later finish.
  void add(Uuid instance, Uuid batch);

 private:
  void run(std::stop_token stop);

  Launcher& launcher_;
  std::mutex mutex_;
  std::condition_variable_any added_;
  std::vector<std::pair<Uuid, Uuid>> waiting_;
  /// Started with the first batch that waits. Last, so that it ends before the rest goes: a finish under way
  /// completes, and those that wait are left to the next start.
  std::jthread thread_;
};

/// What finishing a batch left for later.
struct FinishedRemoval {
  /// The instance's content as it was before, for the content index to compare with once the gate is released.
  ContentStamps before;
  Result<> outcome;
};

/// Finishes the batch, with the exclusive side of the gate held by the caller.
Result<FinishedRemoval> finish_removal_under_gate(Launcher& launcher, Uuid id, Uuid batch);

}  // namespace velmor
