#include "content/removal/batch.h"

#include "content/inventory/entries.h"
#include "files/json_file.h"

namespace velmor {

template <>
constexpr auto json::fields<RemovalReceipt> = json::record(
    "RemovalReceipt",  //
    json::field<&RemovalReceipt::expire_with_toast>("expire_with_toast").defaulted(),
    json::field<&RemovalReceipt::filenames>("filenames"), json::field<&RemovalReceipt::records>("records"));
VELMOR_JSON_RECORD(RemovalReceipt);

Result<RemovalBatch> RemovalBatch::begin(const Path& content_folder) {
  auto batch = TRY(locate(content_folder, Uuid::random()));
  TRY(os::create_directories(batch.folder_));
  return batch;
}

Result<RemovalBatch> RemovalBatch::locate(const Path& content_folder, Uuid id) {
  auto folder = TRY(resolve_managed_path(content_folder, removed_folder_name));
  RemovalBatch batch(std::move(folder), id);
  TRY(reject_symlinked_path(batch.receipt_path()));
  return batch;
}

Result<> RemovalBatch::write_receipt(const RemovalReceipt& receipt) const {
  return write_json_file(receipt_path(), receipt, json::Style::compact);
}

Result<Path> RemovalBatch::moved_copy(std::string_view filename) const {
  return locate_content_file(folder_, prefix().append(filename));
}

Path RemovalBatch::origin_of(const Path& moved_copy) const {
  return folder_.parent_path() / moved_copy.filename().native().substr(prefix().size());
}

}  // namespace velmor
