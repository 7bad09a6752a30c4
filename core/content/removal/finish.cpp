#include "content/removal/finish.h"

#include <algorithm>

#include "content/removal/batch.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/json_file.h"
#include "instances/content_kind.h"
#include "instances/ownership.h"

namespace velmor {
namespace {

/// True when the copy is gone. Its provenance is saved first, so that the bytes can always be had again.
Result<bool> delete_if_replaceable(const Path& copy, const SharedFile& record, const Path& data_directory) {
  if (!TRY(record_mod_source_of_entry(data_directory, record))) return false;
  if (!TRY(os::find_entry(copy))) return true;
  TRY(verify_shared_mod_link(data_directory, copy));
  const auto sha512 = TRY(hash_file_sha512(copy));
  if (!equals_ignoring_ascii_case(sha512, record.sha512)) return false;
  TRY(os::remove_file(copy).context("Could not remove {}", copy));
  return true;
}

bool is_among(const ContentManifest& records, const SharedFile& wanted) {
  return std::ranges::any_of(
      records, [&](const SharedFile& record) { return record.path == wanted.path && record.sha512 == wanted.sha512; });
}

/// A finished record is on record only where the file at its name has its bytes: a mod installed again meanwhile,
/// or the player's copy of the same one. Any other file at its name is another, of which the record would speak for
/// good. Launchers before the records left the manifest with their files kept them there for the whole wait.
Result<> settle_finished(const Instance& instance, const ContentManifest& finished, const Path& data_directory) {
  auto manifest = TRY(read_content_manifest(instance));
  bool changed = false;
  for (const auto& record : finished) {
    const auto* present = find_manifest_entry(manifest, record.path);
    // Another release, installed meanwhile, has a record of its own.
    if (present && !is_among(manifest, record)) continue;
    const auto holds = holds_recorded_bytes(data_directory, instance.directory, record);
    // A file that cannot be read keeps what it has, as the player may yet mend what stops it.
    if (present && !holds.value_or(true)) {
      std::erase_if(manifest, [&](const SharedFile& each) { return is_among({record}, each); });
      changed = true;
    } else if (!present && holds.value_or(false)) {
      manifest.push_back(record);
      changed = true;
    }
  }
  return changed ? write_content_manifest(instance, manifest) : Result<>();
}

Result<> finalize_batches_of(const Instance& instance, const Path& data_directory) {
  const auto names = TRY(list_removed_folder(instance.directory / folder_name(ContentKind::mod)));
  for (const auto& name : names) {
    // A batch on its way is not finished: the start brought its files back before this pass, or failed to. Nor is a
    // held one.
    const auto receipt = RemovalBatch::receipt_named(name);
    if (!receipt || receipt->second != BatchState::removed) continue;
    // A receipt that cannot be read says so at every start, and is set aside; its files stay, for the player.
    const auto batch = RemovalBatch::locate(instance.directory / folder_name(ContentKind::mod), receipt->first);
    const auto path = batch ? batch->receipt_path() : Path();
    const auto read = batch ? read_json_file<RemovalReceipt>(path) : Result<std::optional<RemovalReceipt>>();
    if (batch && !read) {
      const auto aside = batch->set_aside();
      report(
          "Could not finalize removed mods for {}: {}: {}. {}, and the files it named were left in {}: move back "
          "any of them that you want to keep, and delete the rest",
          instance.id,
          path,
          read.error(),
          aside ? fmt::format("It was set aside as {}", batch->set_aside_path())
                : fmt::format("It could not be set aside ({})", aside.error()),
          batch->folder());
      continue;
    }
    // One batch that cannot be finished keeps none of the others waiting.
    const auto finished = finalize_removal_batch(instance, receipt->first, data_directory);
    if (!finished) report("Could not finalize removed mods for {}: {}", instance.id, finished.error());
  }
  return {};
}

}  // namespace

Result<> finalize_removal_batch(const Instance& instance, Uuid batch_id, const Path& data_directory) {
  const auto mods = TRY(ensure_content_directory(instance, ContentKind::mod));
  const auto batch = TRY(RemovalBatch::locate(mods, batch_id));
  if (TRY(batch.waiting_state()) == BatchState::held) {
    const auto held = TRY(read_json_file<RemovalReceipt>(batch.receipt_path(BatchState::held)));
    if (!held || !held->expire_with_toast) return {};
    TRY(batch.change_state(BatchState::held, BatchState::removed));
  }
  const auto receipt = TRY(read_json_file<RemovalReceipt>(batch.receipt_path()));
  if (!receipt) return {};
  // Kept by an earlier finish that was cut short, or by a launcher before the held state: its files wait for the
  // player, who is shown them.
  if (!receipt->expire_with_toast) return batch.change_state(BatchState::removed, BatchState::held);

  ContentManifest finished;
  FileNames kept;
  for (const auto& name : receipt->filenames) {
    const auto copy = batch.moved_copy(name);
    const auto* record = find_manifest_entry(receipt->records, content_manifest_path(ContentKind::mod, name));
    const bool is_recorded_mod = copy && record && has_content_extension(ContentKind::mod, name);
    if (is_recorded_mod && TRY(delete_if_replaceable(*copy, *record, data_directory))) {
      finished.push_back(*record);
    } else {
      kept.push_back(name);
    }
  }

  TRY(settle_finished(instance, finished, data_directory));
  if (kept.empty()) {
    return os::remove_file(batch.receipt_path()).context("Could not remove {}", batch.receipt_path());
  }
  // What cannot be had again is kept, and shown to the player with the other held batches, to be undone or moved to
  // the trash. The smaller receipt reaches the disk under the removed name first, as one that is finished no more; a
  // start that finds it there holds it.
  auto rest = receipt->keeping(ContentKind::mod, kept);
  rest.expire_with_toast = false;
  TRY(batch.write_receipt(rest));
  return batch.change_state(BatchState::removed, BatchState::held);
}

Result<bool> removal_batch_awaits_finish(const Instance& instance, Uuid batch_id) {
  TRY(require_ownership(instance.directory, instance.id));
  const auto mods = TRY(resolve_managed_path(instance.directory, folder_name(ContentKind::mod)));
  const auto batch = TRY(RemovalBatch::locate(mods, batch_id));
  const auto receipt = TRY(read_json_file<RemovalReceipt>(batch.receipt_path(TRY(batch.waiting_state()))));
  return receipt && receipt->expire_with_toast;
}

void finalize_pending_mod_removals(const InstanceLibrary& library) {
  for (const auto& instance : library.instances()) {
    const auto finished = finalize_batches_of(instance, library.root());
    if (!finished) report("Could not finalize removed mods for {}: {}", instance.id, finished.error());
  }
}

}  // namespace velmor
