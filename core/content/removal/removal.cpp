#include "content/removal/removal.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <set>

#include "content/pack_base.h"
#include "content/removal/batch.h"
#include "content/removal/moves.h"
#include "content/store/objects.h"
#include "files/atomic_write.h"
#include "files/json_file.h"
#include "files/managed_path.h"
#include "instances/library.h"
#include "os/trash.h"

namespace velmor {

template <>
constexpr auto json::fields<RemovalResult> =
    json::record("RemovalResult",  //
                 json::field<&RemovalResult::batch>("batch"), json::field<&RemovalResult::filenames>("filenames"),
                 json::field<&RemovalResult::managed_dependencies>("managed_dependencies"));
VELMOR_JSON_RECORD(RemovalResult);

template <>
constexpr auto json::fields<HeldBackRemoval> = json::record("HeldBackRemoval",  //
                                                            json::field<&HeldBackRemoval::id>("id"),
                                                            json::field<&HeldBackRemoval::kind>("kind"),
                                                            json::field<&HeldBackRemoval::batch>("batch"),
                                                            json::field<&HeldBackRemoval::filenames>("filenames"),
                                                            json::field<&HeldBackRemoval::finishable>("finishable"),
                                                            json::field<&HeldBackRemoval::taken>("taken"));
VELMOR_JSON_RECORD(HeldBackRemoval);

namespace {

/// The request's lists are sorted.
Result<FileNames> confirm_selection(const ContentEntries& listed, const RemovalRequest& request) {
  if (!listed.find(request.filename)) return fail("Content not found");
  const auto dependents = find_dependent_mods(listed.entries, request.filename);
  if (dependents != request.expected_dependents) {
    return fail("Required mods changed. Review the updated list before removing this content.");
  }

  FileNames selection{request.filename};
  if (request.include_dependents) std::ranges::copy(dependents, std::back_inserter(selection));
  const auto& cleanup = request.cleanup_dependencies;
  if (!cleanup.empty() && cleanup != find_unused_dependencies(listed.entries, selection)) {
    return fail("Unused dependencies changed. Review the updated list before removing this content.");
  }
  std::ranges::copy(cleanup, std::back_inserter(selection));

  if (std::ranges::any_of(selection, [&](const auto& name) { return listed.find(name)->bundled; })) {
    return fail("This selection includes content supplied by the modpack");
  }
  return selection;
}

/// A test for the records of these files.
auto is_record_of(ContentKind kind, const FileNames& filenames) {
  std::set<std::string> paths;
  for (const auto& name : filenames) paths.insert(content_manifest_path(kind, name));
  return [paths = std::move(paths)](const SharedFile& record) { return paths.contains(record.path); };
}

ContentManifest records_of(const ContentManifest& manifest, ContentKind kind, const FileNames& filenames) {
  ContentManifest records;
  std::ranges::copy_if(manifest, std::back_inserter(records), is_record_of(kind, filenames));
  return records;
}

/// A receipt lies where mods and packs can write, so it is not trusted to name only content.
bool names_only_content(const RemovalReceipt& receipt, ContentKind kind) {
  const auto is_possible = [&](const std::string& name) {
    return !name.empty() && (!name.starts_with('.') || has_content_extension(kind, name));
  };
  const std::set distinct(receipt.filenames.begin(), receipt.filenames.end());
  return distinct.size() == receipt.filenames.size() && std::ranges::all_of(distinct, is_possible);
}

/// Whether a file of this name, enabled or disabled, is in the content folder.
bool is_taken(const Path& origin) {
  const std::string enabled(without_suffix(origin.native(), disabled_suffix));
  return os::link_info(enabled) || os::link_info(enabled + std::string(disabled_suffix));
}

Result<ContentMove> plan_return(const RemovalBatch& batch, std::string_view filename, const Path& data_directory) {
  const auto copy = batch.moved_copy(filename);
  if (!copy) return fail("Invalid removal receipt");
  const auto origin = batch.origin_of(*copy);
  if (is_taken(origin)) {
    const Path enabled(without_suffix(origin.native(), disabled_suffix));
    const auto taken = os::link_info(enabled) ? enabled : Path(enabled.native() + std::string(disabled_suffix));
    return fail(CoreError::advising(in_the_way(fmt::format("Something named {}", taken)), std::errc::file_exists));
  }
  if (!os::link_info(*copy)) return fail("Removed file is missing: {}", filename);
  if (!TRY(is_players_link(data_directory, *copy))) TRY(verify_shared_mod_link(data_directory, *copy));
  return ContentMove{*copy, origin, true};
}

/// The receipt's records of the files that are back, and none of those still held or gone. A file that never left, or
/// is back already, keeps its record as it was, whatever its bytes: a mod that the player edited is still refused.
Result<> restore_records(const Instance& instance, ContentKind kind, const RemovalReceipt& receipt,
                         const FileNames& held = {}, const FileNames& gone = {}) {
  ContentManifest wanted;
  std::vector<std::size_t> places;
  const bool is_placed = receipt.places.size() == receipt.records.size();
  const auto is_held = is_record_of(kind, held);
  const auto is_gone = is_record_of(kind, gone);
  for (std::size_t index = 0; index < receipt.records.size(); ++index) {
    const auto& record = receipt.records[index];
    if (is_held(record) || is_gone(record)) continue;
    wanted.push_back(record);
    places.push_back(is_placed ? receipt.places[index] : std::numeric_limits<std::size_t>::max());
  }
  auto manifest = TRY(read_content_manifest(instance));
  if (records_of(manifest, kind, receipt.filenames) == wanted) return {};
  std::erase_if(manifest, is_record_of(kind, receipt.filenames));
  // In the order they stood, each at its old place: an undo of a removal leaves the manifest as it was.
  for (std::size_t index = 0; index < wanted.size(); ++index) {
    const auto at = std::min(places[index], manifest.size());
    manifest.insert(manifest.begin() + static_cast<std::ptrdiff_t>(at), wanted[index]);
  }
  return write_content_manifest(instance, manifest);
}

Result<> let_records_go(const Instance& instance, ContentKind kind, const FileNames& filenames) {
  auto manifest = TRY(read_content_manifest(instance));
  if (std::erase_if(manifest, is_record_of(kind, filenames)) == 0) return {};
  return write_content_manifest(instance, manifest);
}

/// Either way the files go back: a removal cut short never answered, so nobody holds its batch, and an undo cut short
/// was asked for. Each step finds what the last attempt did, so a crash here is recovered by the next start in turn.
/// A file whose place another has taken meanwhile is not put back: the other is the player's. It stays removed, in a
/// batch held for the player, and its name is returned. Its record leaves the manifest, where it would speak of the
/// player's file, and stays in the held receipt alone, which an undo brings back with the file.
Result<FileNames> return_batch(const Instance& instance, ContentKind kind, const RemovalBatch& batch, BatchState state,
                               const RemovalReceipt& receipt) {
  FileNames held;
  FileNames gone;
  for (const auto& name : receipt.filenames) {
    const auto copy = batch.moved_copy(name);
    if (!copy) return fail("Invalid removal receipt");
    const auto origin = batch.origin_of(*copy);
    // Only this launcher moves a file of a batch on its way, and a start comes before any other work: with no copy
    // here, the file in its place never left or is back, and keeps its record. With neither, it is gone.
    if (!TRY(os::find_entry(*copy))) {
      if (!is_taken(origin)) gone.push_back(name);
      continue;
    }
    auto back =
        is_taken(origin) ? Result<>(fail(CoreError::from_system(EEXIST))) : os::rename_without_replacing(*copy, origin);
    if (!back && back.error().is(std::errc::file_exists)) {
      held.push_back(name);
      continue;
    }
    TRY(std::move(back).context("Could not put back {}", name));
  }
  TRY(restore_records(instance, kind, receipt, held, gone));
  // Launchers before the held state kept such files under the removed name, which a start would finish. Cut short,
  // they may have left that receipt beside this one, naming some of the same files.
  if (TRY(os::find_entry(batch.receipt_path()))) TRY(os::remove_file(batch.receipt_path()));
  if (held.empty()) {
    TRY(batch.forget(state));
    return held;
  }
  // The receipt on its way comes to speak only of the files still here, and one rename then holds them. Should the
  // start end in between, the next one does this again from the smaller receipt, or puts back what it now can.
  TRY(batch.write_receipt(receipt.keeping(kind, held), state));
  TRY(batch.change_state(state, BatchState::held));
  return held;
}

/// Read or not, a receipt that cannot be trusted stays so at every start.
Result<RemovalReceipt> read_receipt(const RemovalBatch& batch, BatchState state, ContentKind kind) {
  const auto path = batch.receipt_path(state);
  // Tested first: a FIFO under the name would block the read.
  if (!os::is_file(path)) return fail("Not a file");
  const auto text = TRY(os::read_file(path));
  auto receipt = TRY(json::read<RemovalReceipt>(text));
  const auto leads_elsewhere = [&](const std::string& name) { return !batch.moved_copy(name); };
  if (!names_only_content(receipt, kind) || std::ranges::any_of(receipt.filenames, leads_elsewhere)) {
    return fail("Invalid removal receipt");
  }
  if (!std::ranges::all_of(receipt.records, is_record_of(kind, receipt.filenames))) {
    return fail("Invalid recovery metadata");
  }
  return receipt;
}

/// Renamed to a name that no start reads again, beside the files it named, so that it stops the recovery of no other
/// batch. The files stay where they are. One that cannot be renamed is named and passed over, at every start.
void set_aside(const Instance& instance, const RemovalBatch& batch, BatchState state, const CoreError& error) {
  const auto receipt = batch.receipt_path(state);
  const auto aside = batch.set_aside_path();
  if (auto renamed = batch.set_aside(state); !renamed) {
    report(
        "Could not recover removed content for {}: {}: {}. It could not be set aside as {} ({}), so it was passed "
        "over and the files it named were left where they are; move it out of the folder to stop this message",
        instance.id,
        receipt,
        error,
        aside,
        renamed.error());
    return;
  }
  report(
      "Could not recover removed content for {}: {}: {}. It was set aside as {}, and the files it named were left "
      "where they are",
      instance.id,
      receipt,
      error,
      aside);
}

/// Whether the batch waits for the player, who alone may undo or finish it.
bool is_waiting(BatchState state) { return state == BatchState::removed || state == BatchState::held; }

Result<> recover_removals_of(const Instance& instance, std::vector<HeldBackRemoval>& held_back) {
  for (const auto kind : content_kinds) {
    const auto folder = instance.directory / folder_name(kind);
    const auto removed = TRY(resolve_managed_path(folder, removed_folder_name));
    const auto names = TRY(list_removed_folder(folder));
    for (const auto& name : names) {
      // A receipt whose writing was cut short: its batch had not yet moved a file, or the receipt that a recovery was
      // making smaller is still whole under its own name.
      if (is_temporary_name(name)) {
        TRY(os::remove_file(removed / name));
        continue;
      }
      const auto receipt = RemovalBatch::receipt_named(name);
      if (!receipt || is_waiting(receipt->second)) continue;
      const auto batch = TRY(RemovalBatch::locate(folder, receipt->first));
      const auto read = read_receipt(batch, receipt->second, kind);
      if (!read) {
        set_aside(instance, batch, receipt->second, read.error());
        continue;
      }
      auto held = TRY(return_batch(instance, kind, batch, receipt->second, *read));
      if (!held.empty()) held_back.push_back({instance.id, kind, batch.id(), std::move(held)});
    }
  }
  return {};
}

/// The held batch as its receipt tells it now; none once it was undone or finished, or when its receipt cannot be
/// trusted.
std::optional<HeldBackRemoval> as_it_stands(const Instance& instance, ContentKind kind, Uuid id) {
  const auto batch = RemovalBatch::locate(instance.directory / folder_name(kind), id);
  if (!batch) return std::nullopt;
  auto receipt = read_json_file<RemovalReceipt>(batch->receipt_path(BatchState::held));
  if (receipt && *receipt && !names_only_content(**receipt, kind)) receipt = fail("Invalid removal receipt");
  // Its files would be out of sight without a word.
  if (!receipt) {
    set_aside(instance, *batch, BatchState::held, receipt.error());
    return std::nullopt;
  }
  if (!*receipt || (*receipt)->filenames.empty()) return std::nullopt;
  const bool finishable = kind == ContentKind::mod && (*receipt)->expire_with_toast;
  FileNames taken;
  for (const auto& name : (*receipt)->filenames) {
    if (const auto copy = batch->moved_copy(name); copy && is_taken(batch->origin_of(*copy))) taken.push_back(name);
  }
  return HeldBackRemoval{instance.id, kind, id, std::move((*receipt)->filenames), finishable, std::move(taken)};
}

/// Every batch of the instance that waits for the player alone.
Result<> list_held_back(const Instance& instance, std::vector<HeldBackRemoval>& held_back) {
  for (const auto kind : content_kinds) {
    auto names = TRY(list_removed_folder(instance.directory / folder_name(kind)));
    std::ranges::sort(names);
    for (const auto& name : names) {
      const auto receipt = RemovalBatch::receipt_named(name);
      if (!receipt || receipt->second != BatchState::held) continue;
      if (auto held = as_it_stands(instance, kind, receipt->first)) held_back.push_back(std::move(*held));
    }
  }
  return {};
}

}  // namespace

Result<RemovalResult> remove_instance_content(const Instance& instance, ContentKind kind, RemovalRequest request,
                                              const Path& data_directory) {
  std::ranges::sort(request.expected_dependents);
  std::ranges::sort(request.cleanup_dependencies);
  const auto listed = TRY(list_content_entries(instance, kind, data_directory));
  const auto selection = TRY(confirm_selection(listed, request));

  const auto batch = TRY(RemovalBatch::begin(instance.directory / folder_name(kind)));
  std::vector<ContentMove> moves;
  for (const auto& name : selection) {
    const auto file = listed.find(name)->path();
    moves.push_back({file, batch.place_for(file)});
    if (os::link_info(moves.back().to)) return fail("Recovery destination already exists");
  }
  RemovalReceipt receipt{kind == ContentKind::mod, selection};
  const auto is_selected = is_record_of(kind, selection);
  for (std::size_t index = 0; index < listed.manifest.size(); ++index) {
    if (!is_selected(listed.manifest[index])) continue;
    receipt.records.push_back(listed.manifest[index]);
    receipt.places.push_back(index);
  }
  // The receipt reaches the disk before the first file moves, and takes its final name only once every move has.
  // A crash in between leaves it under its removing name, naming every file that may have moved, and the next start
  // puts them back with their records. The records leave the manifest with the files, and the receipt alone holds
  // them until an undo: a file that comes to take one of these names meanwhile is another, and none of them speaks
  // of it.
  TRY(commit_content_moves(moves,
                           {
                               .begin = [&] { return batch.write_receipt(receipt, BatchState::removing); },
                               .complete = [&]() -> Result<> {
                                 TRY(let_records_go(instance, kind, selection));
                                 return batch.change_state(BatchState::removing, BatchState::removed);
                               },
                               .abandon =
                                   [&] {
                                     restore_records(instance, kind, receipt).ignore();
                                     batch.forget(BatchState::removing).ignore();
                                   },
                           }));
  return RemovalResult{batch.id(), selection, request.cleanup_dependencies};
}

Result<FileNames> undo_removal_batch(const Instance& instance, ContentKind kind, Uuid batch_id,
                                     const Path& data_directory) {
  const auto folder = TRY(ensure_content_directory(instance, kind));
  const auto batch = TRY(RemovalBatch::locate(folder, batch_id));
  const auto state = TRY(batch.waiting_state());
  const auto text = TRY(os::read_file(batch.receipt_path(state))
                            .context("Could not read {}", batch.receipt_path(state))
                            .context("This removal can no longer be undone"));
  const auto receipt = TRY(json::read<RemovalReceipt>(text));
  if (!names_only_content(receipt, kind)) return fail("Invalid removal receipt");

  std::vector<ContentMove> moves;
  for (const auto& name : receipt.filenames) {
    auto move = TRY(plan_return(batch, name, data_directory));
    moves.push_back(std::move(move));
  }
  for (const auto& name : receipt.filenames) TRY(ensure_not_pack_supplied(instance, kind, name));
  if (!std::ranges::all_of(receipt.records, is_record_of(kind, receipt.filenames))) {
    return fail("Invalid recovery metadata");
  }

  // Renamed first, the receipt keeps the start-up pass from finishing the batch, which would delete the files not yet
  // moved back; the next start completes the undo instead. It goes only once the files are back on the disk.
  TRY(commit_content_moves(moves,
                           {
                               .begin = [&] { return batch.change_state(state, BatchState::restoring); },
                               .complete = [&] { return restore_records(instance, kind, receipt); },
                               .abandon = [&] { batch.change_state(BatchState::restoring, state).ignore(); },
                           }));
  batch.forget(BatchState::restoring).ignore();
  return receipt.filenames;
}

Result<> discard_held_removal(const Instance& instance, ContentKind kind, Uuid batch_id) {
  const auto folder = TRY(ensure_content_directory(instance, kind));
  const auto batch = TRY(RemovalBatch::locate(folder, batch_id));
  const auto path = batch.receipt_path(BatchState::held);
  const auto text = TRY(os::read_file(path)
                            .context("Could not read {}", path)
                            .context("These removed files are no longer kept; look for them in the content folder"));
  const auto receipt = TRY(json::read<RemovalReceipt>(text));
  if (!names_only_content(receipt, kind)) return fail("Invalid removal receipt");
  // The receipt goes last: cut short, the batch is still held, and its files that are not yet in the trash go there
  // the next time.
  for (const auto& name : receipt.filenames) {
    const auto copy = TRY(batch.moved_copy(name));
    if (!TRY(os::find_entry(copy).context("Could not read {}", copy))) continue;
    // Moving it takes the folder that holds it: that is what the player may have to mend.
    TRY(os::move_to_trash(copy).told_as("Could not move {} to the trash from the folder {}", name, copy.parent_path()));
  }
  return batch.forget(BatchState::held);
}

void recover_interrupted_removals(const InstanceLibrary& library) {
  std::vector<HeldBackRemoval> held_now;
  for (const auto& instance : library.instances()) {
    const auto recovered = recover_removals_of(instance, held_now);
    if (!recovered) report("Could not recover removed content for {}: {}", instance.id, recovered.error());
  }
  for (const auto& held : held_now) {
    report("Kept removed for {}, whose place another file took: {}", held.id, fmt::join(held.filenames, ", "));
  }
}

std::vector<HeldBackRemoval> held_back_removals(const InstanceLibrary& library) {
  std::vector<HeldBackRemoval> held;
  for (const auto& instance : library.instances()) {
    const auto listed = list_held_back(instance, held);
    if (!listed) report("Could not list held removed content for {}: {}", instance.id, listed.error());
  }
  return held;
}

}  // namespace velmor
