// The end of a removal of mods, once the offer to undo it has lapsed. Only a file that its catalogue can hand out again
// is deleted; one that was added by hand, or edited since, stays restorable. Each step may be repeated after a crash.
#pragma once

#include "content/removal/removal.h"

namespace velmor {

/// Does nothing for a batch that was undone or finished before. A held batch is the player's to finish: it becomes a
/// removed one first, which a start finishes should this be cut short.
Result<> finalize_removal_batch(const Instance& instance, Uuid batch_id, const Path& data_directory);
/// Whether finishing the batch would find work, judged from its receipt and changing nothing. A receipt that cannot be
/// read fails as it would fail the finish.
Result<bool> removal_batch_awaits_finish(const Instance& instance, Uuid batch_id);

/// At start-up. An instance's failure is reported, and its batches wait for the next start. A held batch is not
/// finished: the player is to decide.
void finalize_pending_mod_removals(const InstanceLibrary& library);

}  // namespace velmor
