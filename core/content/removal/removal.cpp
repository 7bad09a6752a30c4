#include "content/removal/removal.h"

#include <algorithm>
#include <set>

#include "content/pack_base.h"
#include "content/removal/batch.h"
#include "content/removal/moves.h"
#include "content/store/objects.h"
#include "instances/library.h"

namespace velmor {

template <>
constexpr auto json::fields<RemovalResult> =
    json::record("RemovalResult",  //
                 json::field<&RemovalResult::batch>("batch"), json::field<&RemovalResult::filenames>("filenames"),
                 json::field<&RemovalResult::managed_dependencies>("managed_dependencies"));
VELMOR_JSON_RECORD(RemovalResult);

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

Result<ContentMove> plan_return(const RemovalBatch& batch, std::string_view filename, const Path& data_directory) {
  const auto copy = batch.moved_copy(filename);
  if (!copy) return fail("Invalid removal receipt");
  const auto origin = batch.origin_of(*copy);
  const std::string enabled(without_suffix(origin.native(), disabled_suffix));
  if (os::link_info(enabled) || os::link_info(enabled + std::string(disabled_suffix))) {
    return fail("{} already exists. Remove it before undoing this removal.", without_suffix(filename, disabled_suffix));
  }
  if (!os::link_info(*copy)) return fail("Removed file is missing: {}", filename);
  TRY(verify_shared_mod_link(data_directory, *copy));
  return ContentMove{*copy, origin};
}

/// Usually the records never left, and the manifest stays exactly as it is.
Result<> restore_records(const Instance& instance, ContentKind kind, const RemovalReceipt& receipt) {
  auto manifest = TRY(read_content_manifest(instance));
  if (records_of(manifest, kind, receipt.filenames) == receipt.records) return {};
  std::erase_if(manifest, is_record_of(kind, receipt.filenames));
  std::ranges::copy(receipt.records, std::back_inserter(manifest));
  return write_content_manifest(instance, manifest);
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
    const auto& file = listed.find(name)->path;
    moves.push_back({file, batch.place_for(file)});
    if (os::link_info(moves.back().to)) return fail("Recovery destination already exists");
  }
  const RemovalReceipt receipt{kind == ContentKind::mod, selection, records_of(listed.manifest, kind, selection)};
  TRY(commit_content_moves(moves, [&] { return batch.write_receipt(receipt); }));
  return RemovalResult{batch.id(), selection, request.cleanup_dependencies};
}

Result<FileNames> undo_removal_batch(const Instance& instance, ContentKind kind, Uuid batch_id,
                                     const Path& data_directory) {
  const auto folder = TRY(ensure_content_directory(instance, kind));
  const auto batch = TRY(RemovalBatch::locate(folder, batch_id));
  const auto text = TRY(os::read_file(batch.receipt_path()).context("This removal can no longer be undone"));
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

  TRY(commit_content_moves(moves, [&] { return restore_records(instance, kind, receipt); }));
  os::remove_file(batch.receipt_path()).ignore();
  return receipt.filenames;
}

}  // namespace velmor
