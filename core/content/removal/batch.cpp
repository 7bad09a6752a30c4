/*
 * Keeps the on-disk record of a removal, so that it can be finished or undone later. Moved files
 * and their receipt lie together in one folder inside the content folder, and the ending of the
 * receipt's name tells the batch's state. A batch is begun or located, its receipt written, then
 * renamed from state to state and at last forgotten. Before a receipt is renamed or deleted, the
 * folders are synced, so the disk does not learn of the new state ahead of the moves behind it.
 */
#include "content/removal/batch.h"

#include <set>

#include "content/inventory/entries.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "instances/content_kind.h"

namespace velmor {

template <>
constexpr auto json::fields<RemovalReceipt> =
    json::record("RemovalReceipt",  //
                 json::field<&RemovalReceipt::expire_with_toast>("expire_with_toast").defaulted(),
                 json::field<&RemovalReceipt::filenames>("filenames"), json::field<&RemovalReceipt::records>("records"),
                 json::field<&RemovalReceipt::places>("places").defaulted());
VELMOR_JSON_RECORD(RemovalReceipt);

namespace {

constexpr std::array batch_states{BatchState::removing, BatchState::removed, BatchState::restoring, BatchState::held};

/// Each ends in ".json", but only a removed batch's is its id and that, which older launchers look for: they leave the
/// others alone, and so finish no held batch either.
constexpr std::string_view receipt_ending(BatchState state) {
  // Indexed by the enumerator's value, so the endings must stay in the order in which `BatchState`
  // numbers its states.
  return std::array{".removing.json", ".json", ".restoring.json", ".held.json"}[static_cast<std::size_t>(state)];
}

}  // namespace

// Narrows the receipt to the files named in `kept`. A kept file without a record adds none.
RemovalReceipt RemovalReceipt::keeping(ContentKind kind, const std::vector<std::string>& kept) const {
  RemovalReceipt rest{expire_with_toast, kept};
  std::set<std::string> paths;
  for (const auto& name : kept) paths.insert(content_manifest_path(kind, name));
  // Places belong to records by index alone. With three records and no places, as when the receipt
  // lacks that field, the result has none either, rather than places matched to the wrong records.
  const bool is_placed = places.size() == records.size();
  for (std::size_t index = 0; index < records.size(); ++index) {
    if (!paths.contains(records[index].path)) continue;
    rest.records.push_back(records[index]);
    if (is_placed) rest.places.push_back(places[index]);
  }
  return rest;
}

// Creates the folder but no receipt; until one is written, nothing on disk speaks of this batch.
Result<RemovalBatch> RemovalBatch::begin(const Path& content_folder) {
  auto batch = TRY(locate(content_folder, Uuid::random()));
  if (auto created = os::create_directories(batch.folder_); !created) {
    return fail(content_folder_failure(created.error(), "create", batch.folder_));
  }
  // A receipt in a folder that a power cut could take away would promise nothing.
  TRY(os::sync_directory(content_folder).context("Could not save {}", content_folder));
  return batch;
}

// Creates nothing and does not ask whether the batch exists. A symbolic link in the receipt's
// place is refused.
Result<RemovalBatch> RemovalBatch::locate(const Path& content_folder, Uuid id) {
  auto folder = TRY(resolve_managed_path(content_folder, removed_folder_name));
  RemovalBatch batch(std::move(folder), id);
  TRY(reject_symlinked_path(batch.receipt_path()));
  return batch;
}

std::optional<std::pair<Uuid, BatchState>> RemovalBatch::receipt_named(std::string_view name) {
  for (const auto state : batch_states) {
    const auto ending = receipt_ending(state);
    if (!name.ends_with(ending)) continue;
    // A name such as "<id>.held.json" also ends in ".json", but that leaves "<id>.held", which is
    // no id, so the loop goes on to the longer ending.
    if (const auto id = Uuid::parse(name.substr(0, name.size() - ending.size()))) return std::pair(*id, state);
  }
  return std::nullopt;
}

Path RemovalBatch::receipt_path(BatchState state) const {
  return folder_ / fmt::format("{}{}", id_, receipt_ending(state));
}

Result<> RemovalBatch::write_receipt(const RemovalReceipt& receipt, BatchState state) const {
  return write_json_file(receipt_path(state), receipt, json::Style::compact);
}

Result<> RemovalBatch::change_state(BatchState from, BatchState to) const {
  TRY(sync_folders());
  // Refuses to replace, so a receipt that already has the target name is not lost.
  if (auto renamed = os::rename_without_replacing(receipt_path(from), receipt_path(to)); !renamed) {
    const auto taken =
        CoreError::advising(in_the_way(fmt::format("Something named {}", receipt_path(to))), std::errc::file_exists);
    const auto cause = renamed.error().is(std::errc::file_exists) ? taken : renamed.error();
    return fail(cause.wrapped_in(fmt::format("Could not rename the record {}", receipt_path(from))));
  }
  // The receipt has its new name. To fail now would make the caller undo what has in fact happened.
  os::sync_directory(folder_).ignore();
  return {};
}

Result<> RemovalBatch::forget(BatchState state) const {
  // Once the receipt is gone nothing tells of the moves, so they must have reached the disk first.
  TRY(sync_folders());
  TRY(os::remove_file(receipt_path(state)));
  os::sync_directory(folder_).ignore();
  return {};
}

Result<> RemovalBatch::set_aside(BatchState state) const {
  return os::rename_without_replacing(receipt_path(state), set_aside_path())
      .context("Could not rename the record {}", receipt_path(state));
}

Result<BatchState> RemovalBatch::waiting_state() const {
  // Only the held receipt is looked for; `removed` is the answer for everything else, even when no
  // receipt exists.
  return TRY(os::find_entry(receipt_path(BatchState::held))) ? BatchState::held : BatchState::removed;
}

Result<bool> holds_recorded_bytes(const Path& data_directory, const Path& instance_directory,
                                  const SharedFile& record) {
  // The file may be enabled or disabled, so a record of "mods/a.jar" is also tried as
  // "mods/a.jar.disabled". One match is enough, and a file with other bytes does not end the
  // search.
  for (const auto& relative : {record.path, record.path + std::string(disabled_suffix)}) {
    const auto path = TRY(join_artifact_path(instance_directory, relative));
    const auto entry = TRY(os::find_entry(path));
    // A player's link does not count as the recorded file, even if its target has the same bytes.
    if (entry && entry->is_link() && TRY(is_players_link(data_directory, path))) continue;
    // Tested first: a FIFO at the name would block the read.
    if (!os::is_file(path)) continue;
    if (equals_ignoring_ascii_case(TRY(hash_file_sha512(path)), record.sha512)) return true;
  }
  return false;
}

Result<std::vector<std::string>> list_removed_folder(const Path& content_folder) {
  const auto removed = TRY(resolve_managed_path(content_folder, removed_folder_name));
  // No folder means that nothing was removed, which is an empty list and not an error. The list is
  // unfiltered: receipts and moved files come together.
  if (!TRY(os::find_entry(removed).context("Could not read the folder {}", removed))) return {};
  std::vector<std::string> names;
  for (auto& entry : TRY(os::list_directory(removed).context("Could not read the folder {}", removed))) {
    names.push_back(std::move(entry.name));
  }
  return names;
}

// A move takes a name out of one folder and puts it into the other, so both must be saved.
Result<> RemovalBatch::sync_folders() const {
  TRY(os::sync_directory(folder_.parent_path()).context("Could not save {}", folder_.parent_path()));
  return os::sync_directory(folder_).context("Could not save {}", folder_);
}

Result<Path> RemovalBatch::moved_copy(std::string_view filename) const {
  return locate_content_file(folder_, prefix().append(filename));
}

// Undoes `moved_copy` by cutting off as many characters as the prefix has, without comparing them.
// Pass only paths that carry this batch's prefix.
Path RemovalBatch::origin_of(const Path& moved_copy) const {
  return folder_.parent_path() / moved_copy.filename().native().substr(prefix().size());
}

}  // namespace velmor
