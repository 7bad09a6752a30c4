// Removing content so that it can be brought back. Everything is checked before the first file moves. The records of
// removed files leave the manifest with them, held by their receipt until an undo brings them back, so that none
// speaks of another file that takes a removed one's name. The caller has the instance to itself.
#pragma once

#include "content/removal/sets.h"
#include "instances/library.h"

namespace velmor {

struct RemovalRequest {
  std::string filename;
  bool include_dependents = false;
  /// What the player was shown, whether or not it is to go too.
  FileNames expected_dependents;
  /// Either none, or all that the removal leaves unused.
  FileNames cleanup_dependencies;
};

struct RemovalResult {
  Uuid batch;
  /// The chosen file, its dependents, and then the dependencies.
  FileNames filenames;
  FileNames managed_dependencies;
};

VELMOR_JSON_CODEC(RemovalResult);

Result<RemovalResult> remove_instance_content(const Instance& instance, ContentKind kind, RemovalRequest request,
                                              const Path& data_directory);

/// Gives the names of the restored files.
Result<FileNames> undo_removal_batch(const Instance& instance, ContentKind kind, Uuid batch_id,
                                     const Path& data_directory);

/// Removed files that wait for the player alone: those that a start could not put back, because another file of the
/// same name had taken the place of each, and those that a finish kept, as they cannot be had again (a file of the
/// player's, or one changed since it was installed). Each batch can be undone once nothing stands in the way, or its
/// files moved to the trash.
struct HeldBackRemoval {
  Uuid id;
  ContentKind kind;
  Uuid batch;
  FileNames filenames;
  /// Whether a finish would let the removed copies go: only mods are finished.
  bool finishable = false;
  /// Those whose places other files hold now, which stand in the way of an undo.
  FileNames taken;
};

VELMOR_JSON_CODEC(HeldBackRemoval);

/// At start-up, before pending mod removals are finished: puts back the files of every removal and every undo that
/// was cut short, of any kind, save those held back. An instance's failure is reported, and its batches wait for the
/// next start; a receipt that cannot be trusted is set aside and named, and the rest go on.
void recover_interrupted_removals(const InstanceLibrary& library);

/// Every held batch, as its receipt now tells it.
std::vector<HeldBackRemoval> held_back_removals(const InstanceLibrary& library);

/// Moves the files of a held batch to the trash, and forgets the batch.
Result<> discard_held_removal(const Instance& instance, ContentKind kind, Uuid batch_id);

}  // namespace velmor
