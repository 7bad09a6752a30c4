/*
 * Looks up an instance and hands it to the content functions together with the launcher's shared
 * stores. Listings are made under the library lock, and the slower work on their entries follows
 * after its release. Changes go through `with_instance_mutation`, except for finishing a removal,
 * which tries the gate itself and leaves the batch to a background finisher when the gate is
 * taken.
 */
#include "launcher/content.h"

#include "content/removal/actions.h"
#include "content/removal/finish.h"
#include "content/scan.h"
#include "launcher/content_index.h"
#include "launcher/instances.h"
#include "launcher/locks.h"
#include "launcher/mod_updates.h"
#include "launcher/removal_finisher.h"

namespace velmor {
namespace {

/// The page asks for icons and digests as rows come into view.
constexpr std::size_t most_files_in_a_request = 32;

Result<SharedContentEntries> list_entries(Launcher& launcher, Uuid id, ContentKind kind,
                                          std::optional<bool> bundled = {}) {
  // Held until the return, so it covers the listing as well as the lookup.
  const auto library = launcher.library.lock();
  const auto instance = TRY(library->find_instance(id));
  return list_shared_content_entries(instance, kind, launcher.data_directory, bundled);
}

// The instance is looked up inside the mutation, so the change works on the record as it stands
// then, not on one read earlier. If the lookup fails, the change does not run. The lambda names
// its return type because it returns both the lookup's error and the change's own result.
template <class Change, class Outcome = std::invoke_result_t<Change, const Instance&>>
Outcome change_instance_content(Launcher& launcher, Uuid id, Change change) {
  return with_instance_mutation(launcher, id, [&](InstanceLibrary& library) -> Outcome {
    const auto instance = TRY(library.find_instance(id));
    return change(instance);
  });
}

}  // namespace

Result<std::uint64_t> count_instance_content(Launcher& launcher, Uuid id) {
  const auto library = launcher.library.lock();
  const auto instance = TRY(library->find_instance(id));
  return count_content(instance);
}

Result<std::vector<ContentEntry>> list_instance_content(Launcher& launcher, Uuid id, ContentKind kind) {
  auto listed = TRY(list_entries(launcher, id, kind));
  // A member is not moved by a plain return; without the move the whole list would be copied.
  return std::move(listed.entries);
}

Result<ContentListing> list_instance_content_details(Launcher& launcher, Uuid id, ContentKind kind,
                                                     std::optional<bool> bundled) {
  auto listed = TRY(list_entries(launcher, id, kind, bundled));
  return describe_content(std::move(listed), kind, bundled, *launcher.mod_details);
}

Result<ContentIcons> content_file_icons(Launcher& launcher, Uuid id, ContentKind kind, const FileNames& filenames) {
  // Exactly 32 names pass and 33 are refused, before the instance is even looked up.
  if (filenames.size() > most_files_in_a_request) return fail("Too many mod icons requested");
  const auto instance = TRY(find_instance(launcher, id));
  return read_content_icons(instance, kind, filenames, launcher.data_directory, *launcher.mod_details);
}

Result<std::vector<ContentEntry>> identify_content_files(Launcher& launcher, Uuid id, ContentKind kind,
                                                         const std::optional<FileNames>& filenames) {
  // The limit applies only to a list of names; a call without one is not limited here.
  if (filenames && filenames->size() > most_files_in_a_request) return fail("Too many content identities requested");
  auto entries = TRY(list_instance_content(launcher, id, kind));
  // The library lock was released when the listing returned, so others need not wait for the
  // digests.
  return identify_content_entries(std::move(entries), filenames, *launcher.content_hashes);
}

Result<ContentMembership> collect_content_membership(Launcher& launcher, Uuid id, ContentKind kind) {
  const auto instance = TRY(find_instance(launcher, id));
  const auto inventory = TRY(build_content_inventory(instance, kind, known_digests(launcher)));
  return summarize_membership(inventory);
}

Result<std::string> content_membership_stamp(Launcher& launcher, Uuid id, ContentKind kind) {
  const auto instance = TRY(find_instance(launcher, id));
  return fingerprint_instance_content(instance, kind, launcher.data_directory);
}

Result<std::optional<RemovalResult>> change_content(Launcher& launcher, Uuid id, ContentKind kind,
                                                    const std::string& filename, const std::string& action) {
  return change_instance_content(launcher, id, [&](const Instance& instance) {
    return change_content_file(instance, kind, filename, action, launcher.data_directory);
  });
}

Result<> set_content_managed(Launcher& launcher, Uuid id, ContentKind kind, const std::string& filename, bool managed) {
  return change_instance_content(launcher, id, [&](const Instance& instance) {
    return set_content_managed_flag(instance, kind, filename, managed, launcher.data_directory);
  });
}

Result<RemovalResult> remove_content(Launcher& launcher, Uuid id, ContentKind kind, const RemovalRequest& request) {
  return change_instance_content(launcher, id, [&](const Instance& instance) {
    return remove_instance_content(instance, kind, request, launcher.data_directory);
  });
}

Result<FileNames> undo_content_removal(Launcher& launcher, Uuid id, ContentKind kind, Uuid batch) {
  return change_instance_content(launcher, id, [&](const Instance& instance) {
    return undo_removal_batch(instance, kind, batch, launcher.data_directory);
  });
}

Result<> discard_held_content_removal(Launcher& launcher, Uuid id, ContentKind kind, Uuid batch) {
  return change_instance_content(
      launcher, id, [&](const Instance& instance) { return discard_held_removal(instance, kind, batch); });
}

// Goes from refusal to action: a pending mod update journal stops it first, then a batch that does
// not await finishing counts as success with nothing done. Only then is the gate tried.
Result<> complete_mod_removal(Launcher& launcher, Uuid id, Uuid batch) {
  TRY(require_no_mod_update_journal(launcher, id));
  const auto instance = TRY(find_instance(launcher, id));
  // What can be judged without the gate is judged now, so that a batch that cannot be finished is not answered as
  // one that will be.
  if (!TRY(removal_batch_awaits_finish(instance, batch))) return {};
  // Trying instead of waiting is what lets the call answer at once. On failure the instance and
  // batch ids are queued, and success here means only that the batch was handed over.
  std::unique_lock gate(launcher.gate, std::try_to_lock);
  if (!gate) {
    launcher.removal_finisher->add(id, batch);
    return {};
  }
  const auto finished = TRY(finish_removal_under_gate(launcher, id, batch));
  // Freed early so that other work need not wait for the index. If finishing returned an error
  // above, the index is not synced, and the lock's destructor frees the gate.
  gate.unlock();
  sync_instance_content_index(launcher, id, finished.before);
  // Returned last, so the index is synced whatever the outcome says.
  return finished.outcome;
}

KnownDigests known_digests(Launcher& launcher) {
  return {launcher.data_directory, *launcher.verification, *launcher.content_hashes};
}

}  // namespace velmor
