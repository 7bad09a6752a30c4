/*
 * Queues removed batches and finishes them on one background thread. add stores a batch under
 * mutex_ and wakes run, which waits for the gate, takes the whole queue and finishes it with
 * finish_removal_under_gate. Index updates and failure reports follow once the gate is released.
 */
#include "launcher/removal_finisher.h"

#include <map>

#include "content/removal/finish.h"
#include "launcher/content_index.h"
#include "launcher/instances.h"
#include "launcher/mod_updates.h"

namespace velmor {

void RemovalFinisher::add(Uuid instance, Uuid batch) {
  const std::scoped_lock lock(mutex_);
  waiting_.emplace_back(instance, batch);
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
  added_.notify_one();
}

void RemovalFinisher::run(std::stop_token stop) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // False means that a stop came while nothing waited.
      if (!added_.wait(lock, stop, [&] { return !waiting_.empty(); })) return;
    }
    // Waits without holding mutex_, so add never blocks on a busy gate.
    if (!launcher_.gate.lock_once_free(stop)) return;
    std::unique_lock gate(launcher_.gate, std::adopt_lock);
    // Every batch that came while the gate was held.
    std::vector<std::pair<Uuid, Uuid>> batches;
    {
      const std::scoped_lock lock(mutex_);
      batches = std::exchange(waiting_, {});
    }

    std::map<Uuid, ContentStamps> changed;
    std::vector<std::pair<Uuid, CoreError>> failures;
    for (const auto& [id, batch] : batches) {
      // Deleted since, and its removed files with it.
      if (!find_instance(launcher_, id)) continue;
      auto finished = finish_removal_under_gate(launcher_, id, batch);
      if (!finished) {
        failures.emplace_back(id, std::move(finished).error());
        continue;
      }
      // emplace keeps the first entry: with two batches of one instance, the stamps from before
      // the first one stay, and the comparison covers both.
      changed.emplace(id, std::move(finished->before));
      if (!finished->outcome) failures.emplace_back(id, std::move(finished->outcome).error());
    }
    gate.unlock();

    for (const auto& [id, before] : changed) sync_instance_content_index(launcher_, id, before);
    for (const auto& [id, error] : failures) report("Could not finalize removed mods for {}: {}", id, error);
  }
}

Result<FinishedRemoval> finish_removal_under_gate(Launcher& launcher, Uuid id, Uuid batch) {
  TRY(require_no_mod_update_journal(launcher, id));
  const auto instance = TRY(find_instance(launcher, id));
  // Taken before the finish deletes anything, or the index would have no earlier state to compare
  // with.
  auto before = snapshot_content_stamps(instance);
  return FinishedRemoval{std::move(before), finalize_removal_batch(instance, batch, launcher.data_directory)};
}

}  // namespace velmor
