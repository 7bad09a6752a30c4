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
};

VELMOR_JSON_CODEC(RemovalReceipt);

class RemovalBatch {
 public:
  /// A new one, whose folder then exists.
  static Result<RemovalBatch> begin(const Path& content_folder);
  /// One that may be long gone.
  static Result<RemovalBatch> locate(const Path& content_folder, Uuid id);

  Uuid id() const { return id_; }
  Path receipt_path() const { return folder_ / fmt::format("{}.json", id_); }
  Result<> write_receipt(const RemovalReceipt& receipt) const;

  /// Where a file of the content folder goes.
  Path place_for(const Path& file) const { return folder_ / (prefix() + file.filename().native()); }
  /// Where the file that a receipt names lies. Refuses a name that would lead anywhere else.
  Result<Path> moved_copy(std::string_view filename) const;
  /// Where such a copy came from.
  Path origin_of(const Path& moved_copy) const;

 private:
  RemovalBatch(Path folder, Uuid id) : folder_(std::move(folder)), id_(id) {}

  std::string prefix() const { return id_.text() + "-"; }

  Path folder_;
  Uuid id_;
};

}  // namespace velmor
