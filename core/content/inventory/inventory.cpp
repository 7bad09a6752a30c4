/*
 * Lists the files of a content folder with their digests and, where a manifest record proves true,
 * their projects. Each file goes through `take_stock`, which tries the record first and the hash
 * cache second; `summarize_membership` then reduces the list to two sets.
 * `identify_content_entries` is a separate way in, which fills missing digests into entries the
 * caller already has.
 */
#include "content/inventory/inventory.h"

#include <algorithm>

#include "base/cleanup.h"
#include "content/inventory/hash_cache.h"
#include "content/store/objects.h"
#include "net/verification.h"

namespace velmor {

template <>
constexpr auto json::fields<ContentMembership> = json::record("ContentMembership",  //
                                                              json::field<&ContentMembership::projects>("projects"),
                                                              json::field<&ContentMembership::hashes>("hashes"));
VELMOR_JSON_RECORD(ContentMembership);

namespace {

// A record that does not match the file is treated like no record at all: the digest then comes
// from the bytes, and `project` stays empty.
Result<ContentInventoryItem> take_stock(const Path& path, const SharedFile* record, VerificationCache& verification,
                                        ContentHashCache& hashes) {
  ContentInventoryItem item{.filename = path.filename()};
  if (record && TRY(verification.verify_file_checksum(path, record->sha512))) {
    // The hash cache answers in lower case, so a recorded digest is brought to the same form to
    // compare equal.
    item.sha512 = to_ascii_lower(record->sha512);
    if (record->version) item.project = record->version->project_id;
  } else {
    item.sha512 = TRY(hashes.hash_content_file(path));
  }
  return item;
}

}  // namespace

Result<ContentInventory> build_content_inventory(const Instance& instance, ContentKind kind, const KnownDigests& known,
                                                 std::stop_token stop) {
  const auto files = TRY(list_owned_content(instance, kind));
  if (files.empty()) return ContentInventory();
  const auto manifest = TRY(read_content_manifest(instance));
  const auto verification = TRY(load_verification_cache(known.verification, Verify::changed_files));
  // Runs on each return below, a stop or a failure included, so the checks made so far are not
  // lost. A failed save costs only time later, and is no reason to fail the inventory.
  const Cleanup keep_receipts([&] { verification->save().ignore(); });

  ContentInventory inventory;
  for (const auto& file : files) {
    if (file.is_folder) continue;
    if (stop.stop_requested()) return fail("The inventory was stopped");
    // Must come before the next check, whose failure would end the whole inventory.
    if (TRY(is_players_link(known.data_directory, file.path))) continue;
    TRY(verify_shared_mod_link(known.data_directory, file.path));
    const auto* record = find_manifest_entry(manifest, content_manifest_path(kind, file.name));
    auto item = TRY(take_stock(file.path, record, *verification, known.hashes));
    inventory.push_back(std::move(item));
  }
  return inventory;
}

ContentMembership summarize_membership(const ContentInventory& inventory) {
  ContentMembership membership;
  for (const auto& item : inventory) {
    if (item.project) membership.projects.insert(*item.project);
    // A CurseForge project lands in both sets: its id above, its file's digest here.
    if (!item.project || is_curseforge_id(*item.project)) membership.hashes.insert(item.sha512);
  }
  return membership;
}

Result<std::vector<ContentEntry>> identify_content_entries(std::vector<ContentEntry> entries,
                                                           const std::optional<std::vector<std::string>>& filenames,
                                                           ContentHashCache& hashes) {
  if (filenames) {
    // An absent list keeps all entries, while an empty one removes them all. A name without an
    // entry is passed over silently.
    std::erase_if(entries, [&](const auto& entry) { return std::ranges::count(*filenames, entry.filename) == 0; });
  }
  for (auto& entry : entries) {
    if (!entry.is_directory && !entry.sha512) entry.sha512 = TRY(hashes.hash_content_file(entry.path()));
  }
  return entries;
}

}  // namespace velmor
