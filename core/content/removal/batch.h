// Where removed content waits. Nothing is deleted when it is removed: it moves into a hidden folder beside its kind,
// under the id of its batch, with a receipt that says how to bring it back.
#pragma once

#include "content/manifest.h"

namespace velmor {

inline constexpr std::string_view removed_folder_name = ".removed";

struct RemovalReceipt {
  /// Whether the batch may be finished, which deletes the files that can be fetched again.
  bool expire_with_toast = false;
  /// As they were in the content folder, in the order of their removal.
  std::vector<std::string> filenames;
  ContentManifest records;
  /// Where each of the records stood in the manifest, so that an undo puts it back there. Empty in receipts of
  /// launchers before the records left the manifest, whose undo appends them.
  std::vector<std::size_t> places;

  /// The receipt of these of its files alone, with their records where they stood.
  RemovalReceipt keeping(ContentKind kind, const std::vector<std::string>& kept) const;
};

VELMOR_JSON_CODEC(RemovalReceipt);

/// What the name of a batch's receipt says of it. Moving the files and recording that they moved cannot be one step,
/// so a receipt is on disk for the whole time the files are on their way, in either direction, under a name of its
/// own. Only a removed or a held batch is undone or finished; the other two are left by work that was cut short, and
/// the next start brings their files back.
enum class BatchState {
  /// Written before the first file moves: each file is in the content folder or here, none is lost.
  removing,
  /// Every file is here. The name that older receipts have too.
  removed,
  /// Renamed so before the first file moves back.
  restoring,
  /// Files that a start could not put back, as another file had taken the place of each. They wait here for the
  /// player to undo or finish the batch, and no start finishes it by itself.
  held,
};

class RemovalBatch {
 public:
  /// A new one, whose folder then exists.
  static Result<RemovalBatch> begin(const Path& content_folder);
  /// One that may be long gone.
  static Result<RemovalBatch> locate(const Path& content_folder, Uuid id);

  /// A batch whose receipt the folder holds, and the state its name tells; none for any other name.
  static std::optional<std::pair<Uuid, BatchState>> receipt_named(std::string_view name);

  Uuid id() const { return id_; }
  Path receipt_path(BatchState state = BatchState::removed) const;
  /// Where a receipt that cannot be trusted is kept for the player, under a name that no start reads.
  Path set_aside_path() const { return folder_ / fmt::format("{}.unreadable.json", id_); }
  /// Renames the receipt so, should nothing have that name yet.
  Result<> set_aside(BatchState state = BatchState::removed) const;
  /// The folder of the batch's files and receipts.
  const Path& folder() const { return folder_; }
  /// The receipt and its name are on the disk when this returns.
  Result<> write_receipt(const RemovalReceipt& receipt, BatchState state = BatchState::removed) const;
  /// Renames the receipt. Whatever the files did before is on the disk first.
  Result<> change_state(BatchState from, BatchState to) const;
  /// Deletes the receipt, once what the files did is on the disk.
  Result<> forget(BatchState state) const;
  /// Of a batch that waits for the player: removed, or held. Removed when neither receipt is there, so that reading it
  /// fails as for a batch that is gone.
  Result<BatchState> waiting_state() const;

  /// Where a file of the content folder goes.
  Path place_for(const Path& file) const { return folder_ / (prefix() + file.filename().native()); }
  /// Where the file that a receipt names lies. Refuses a name that would lead anywhere else.
  Result<Path> moved_copy(std::string_view filename) const;
  /// Where such a copy came from.
  Path origin_of(const Path& moved_copy) const;

 private:
  RemovalBatch(Path folder, Uuid id) : folder_(std::move(folder)), id_(id) {}

  std::string prefix() const { return id_.text() + "-"; }
  /// Both ends of every move, so that the renames are on the disk before a receipt speaks of them.
  Result<> sync_folders() const;

  Path folder_;
  Uuid id_;
};

/// Whether the file that the record names, or its disabled twin, has the record's bytes. A record is kept or carried
/// by this alone: one that a removal let go must never come to speak of another file that took its name. A link of
/// the player's holds no record's bytes, whatever it leads to: the launcher does not keep them, and Play refuses it.
Result<bool> holds_recorded_bytes(const Path& data_directory, const Path& instance_directory, const SharedFile& record);

/// What the removed folder beside a content folder holds, by name; nothing when there is no such folder.
Result<std::vector<std::string>> list_removed_folder(const Path& content_folder);

}  // namespace velmor
