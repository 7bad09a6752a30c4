/*
 * Decides whether a file has a given digest, and reads it when no receipt matches its present
 * fingerprint. A run holds the store's snapshot as a fixed starting point, answers from it without
 * a lock where it can, and otherwise works in its own entry for the path under that entry's lock.
 * `save` takes the store's newest state, merges the touched paths into it and publishes the result
 * as the next snapshot; what a run found is lost without it. `VerifiedFiles` collects digests
 * first and later feeds them through a short run of its own.
 */
#include "net/verification.h"

#include <algorithm>
#include <ranges>
#include <unordered_set>

#include "base/workers.h"
#include "files/json_file.h"

namespace velmor {

using verification::Receipt;
using verification::Receipts;

template <>
constexpr auto json::fields<Receipt> = json::record("Receipt",  //
                                                    json::field<&Receipt::expected>("expected"),
                                                    json::field<&Receipt::fingerprint>("fingerprint"));

namespace {

constexpr Workers state_workers{8};

bool contains(const std::vector<Receipt>& receipts, const Receipt& wanted) {
  return std::ranges::find(receipts, wanted) != receipts.end();
}

/// As `contains` with the receipt of the digest in lower case, which receipts hold.
bool has_matching_receipt(const std::vector<Receipt>& receipts, std::string_view digest,
                          const Fingerprint& fingerprint) {
  return std::ranges::any_of(receipts, [&](const Receipt& receipt) {
    // The fingerprint is compared first, so that digests matter only for receipts of the file's
    // present state.
    return receipt.fingerprint == fingerprint &&
           (receipt.expected == digest || equals_ignoring_ascii_case(receipt.expected, digest));
  });
}

// Any failure, a missing file included, becomes an empty state. Two empty states compare equal, so
// a file that stays absent counts as unchanged.
std::optional<Fingerprint> state_of(const Path& path) {
  const auto fingerprint = fingerprint_file(path);
  return fingerprint ? std::optional(*fingerprint) : std::nullopt;
}

struct Located {
  Path canonical;
  os::FileInfo info;
};

/// Managed paths are canonical as they stand, which one system call confirms; resolving costs one for each component.
Result<Located> locate(const Path& path) {
  if (os::is_plain_absolute(path.native())) {
    // A failure here is not reported. The slower way below then gives the answer or the error.
    if (const auto info = os::info_refusing_links(path)) return Located{path, *info};
  }
  auto canonical = TRY(os::canonical(path));
  const auto info = TRY(os::file_info(canonical));
  return Located{std::move(canonical), info};
}

}  // namespace

VerificationStore::VerificationStore(const Path& data_directory)
    : path_(data_directory / "cache/verification-v1.json") {}

std::shared_ptr<const Receipts> VerificationStore::snapshot(Loaded& loaded) const {
  const auto file = state_of(path_);
  // `receipts` is null before the first call, so even an absent file is loaded once. The state was
  // taken before the read: if the file is replaced in between, the older state stays on record and
  // the next call loads again.
  if (!loaded.receipts || loaded.file != file)
    loaded = {file, std::make_shared<Receipts>(read_json_cache<Receipts>(path_))};
  return loaded.receipts;
}

// The run keeps a reference to the store, which must outlive it. Sharing the snapshot keeps the
// references that `known_at_start` returns valid after the store has moved on to a newer one.
VerificationCache::VerificationCache(VerificationStore& store, Verify depth)
    : store_(store), depth_(depth), snapshot_(store.snapshot(*store.loaded_.lock())) {}

Result<std::shared_ptr<VerificationCache>> load_verification_cache(VerificationStore& store, Verify depth) {
  TRY(reject_symlinked_path(store.path()));
  return std::make_shared<VerificationCache>(store, depth);
}

Result<bool> VerificationCache::verify_file_checksum(const Path& path, std::string_view digest,
                                                     std::optional<std::uint64_t> size) {
  if (!algorithm_of(digest)) return fail("Invalid artifact checksum");
  const auto file = TRY(locate(path));
  // A wrong size settles the matter without a read. Anything but a regular file goes on to the
  // other overload, which reports it as a failure.
  if (file.info.is_file() && size && file.info.size != *size) return false;
  return verify_file_checksum(file.canonical, file.info, digest);
}

Result<bool> VerificationCache::verify_file_checksum(const Path& canonical, const os::FileInfo& info,
                                                     std::string_view digest) {
  if (!info.is_file()) return fail("Expected a regular file");
  if (has_receipt(canonical.native(), info, digest)) return true;
  // The fingerprint comes from `info`, so from before the read. The comparison after hashing
  // relies on that.
  const Receipt wanted{to_ascii_lower(digest), Fingerprint::of(info)};

  const auto algorithm = algorithm_of(digest);
  if (!algorithm) return fail("Invalid artifact checksum");
  // Held while hashing, so that two threads which ask about one file read it once between them.
  const auto entry = entries_for(canonical.native()).lock();
  // Another thread may have finished this file while this one waited. The receipt alone is not
  // enough: in a refresh the entry starts with the old receipts, so the digest must also have been
  // computed in this run.
  if (entry->verified.contains(wanted.expected) && contains(entry->receipts, wanted)) return true;

  const auto is_outdated = [&](const Receipt& receipt) {
    // Receipts of other states go, and so does the one in question, so that a mismatch or a failed
    // read below leaves none behind. A SHA-512 receipt for the same state survives a SHA-1 check.
    return receipt.fingerprint != wanted.fingerprint || receipt.expected == wanted.expected;
  };
  if (std::erase_if(entry->receipts, is_outdated) > 0) changed_ = true;
  entry->verified.erase(wanted.expected);
  ++hashed_;
  if (TRY(hash_file(canonical, *algorithm)) != wanted.expected) return false;
  // A file that changed while it was read cannot have its digest tied to either state, so the
  // answer is false and no receipt is made.
  if (TRY(fingerprint_file(canonical)) != wanted.fingerprint) return false;

  entry->receipts.push_back(wanted);
  entry->verified.insert(wanted.expected);
  changed_ = true;
  return true;
}

bool VerificationCache::has_receipt(std::string_view canonical, const os::FileInfo& info,
                                    std::string_view digest) const {
  // No lock, no entry and no copy of the digest: only a refresh can disprove a receipt that matches.
  return !is_refreshing() && info.is_file() &&
         has_matching_receipt(known_at_start(canonical), digest, Fingerprint::of(info));
}

std::optional<std::string> VerificationCache::cached_sha512(const Path& path) const {
  const auto file = locate(path);
  if (!file || !file->info.is_file()) return std::nullopt;
  for (const auto& receipt : known_at_start(file->canonical.native())) {
    // The length tells the algorithm: a SHA-512 takes 128 hex digits, a SHA-256 64 and a SHA-1 40.
    if (receipt.expected.size() == 128 && receipt.fingerprint == Fingerprint::of(file->info)) return receipt.expected;
  }
  return std::nullopt;
}

void VerificationCache::remember(const Path& path, std::string_view digest, const Fingerprint& fingerprint) {
  const auto file = locate(path);
  if (!file || !file->info.is_file() || Fingerprint::of(file->info) != fingerprint) return;

  const Receipt receipt{to_ascii_lower(digest), fingerprint};
  const auto entry = entries_for(file->canonical.native()).lock();
  // Marked even if the receipt is already there, because `merge_into` adds to the store only
  // digests that are marked as computed in this run.
  entry->verified.insert(receipt.expected);
  if (contains(entry->receipts, receipt)) return;
  entry->receipts.push_back(receipt);
  changed_ = true;
}

Result<> VerificationCache::save() {
  // A run that met nothing but matching receipts leaves the file alone.
  if (!changed_) return {};
  // Locked from here until the new snapshot is in place, so that two runs of one store cannot both
  // merge into the same old state. `merged` is a copy, as other runs may share the snapshot.
  const auto loaded = store_.loaded_.lock();
  auto merged = *store_.snapshot(*loaded);
  // A run of a whole installation touched thousands of files, whose states are taken side by side.
  std::vector<std::pair<const std::string*, Guarded<PathReceipts>*>> touched;
  // These pointers stay good because an unordered_map does not move its elements and nothing is
  // erased from these tables.
  for (auto& table : entries_) {
    for (auto& [key, entry] : *table.lock()) touched.emplace_back(&key, &entry);
  }
  std::vector<std::optional<Fingerprint>> states(touched.size());
  // Each call writes its own slot, so the vector needs no lock. A state that cannot be taken is
  // stored as empty and not raised as an error.
  for_each_parallel(state_workers, std::views::iota(std::size_t{0}, touched.size()), [&](std::size_t index) {
    states[index] = state_of(*touched[index].first);
    return Result<>();
  }).ignore();
  for (std::size_t index = 0; index < touched.size(); ++index) {
    merge_into(merged, *touched[index].first, *touched[index].second->lock(), states[index]);
  }

  if (is_refreshing()) {
    // The files that the run touched were looked at just now, and those that are gone have lost their receipts.
    std::unordered_set<std::string_view> looked;
    for (const auto& [key, entry] : touched) looked.insert(*key);
    std::vector<const std::string*> others;
    for (const auto& [key, receipts] : merged) {
      if (!looked.contains(key)) others.push_back(&key);
    }
    // Not a vector of bool, whose elements share bytes and so cannot be written from several
    // threads at once.
    std::vector<char> is_gone(others.size());
    for_each_parallel(state_workers, std::views::iota(std::size_t{0}, others.size()), [&](std::size_t index) {
      is_gone[index] = !os::is_file(*others[index]);
      return Result<>();
    }).ignore();
    // Erasing waits until the workers are done, since `others` points at keys inside `merged`.
    for (std::size_t index = 0; index < others.size(); ++index) {
      if (is_gone[index]) merged.erase(*others[index]);
    }
  }

  // If the write fails, the old snapshot and `changed_` stay as they are, so a later call tries
  // again. After a success the new file's state is recorded with its content, which spares the
  // next run a read.
  TRY(write_json_file(store_.path_, merged, json::Style::compact));
  *loaded = {state_of(store_.path_), std::make_shared<Receipts>(std::move(merged))};
  changed_ = false;
  return {};
}

void VerificationCache::merge_into(Receipts& merged, const std::string& key, const PathReceipts& found,
                                   const std::optional<Fingerprint>& state) const {
  auto& receipts = merged[key];
  std::erase_if(receipts, [&](const Receipt& receipt) {
    // A receipt is disproved if this run began with it and has dropped it since. One that another
    // run added meanwhile was not in the starting snapshot, so its absence here proves nothing and
    // it stays.
    const bool was_disproved = contains(known_at_start(key), receipt) && !contains(found.receipts, receipt);
    return receipt.fingerprint != state || was_disproved;
  });
  // Receipts merely inherited from the start are not added again, since another run may have
  // dropped them. For a file that is gone, `state` is empty and neither filter keeps anything, so
  // the test for an empty list below ends before `state` is dereferenced.
  for (const auto& receipt : found.receipts) {
    const bool is_proved = receipt.fingerprint == state && found.verified.contains(receipt.expected);
    if (is_proved && !contains(receipts, receipt)) receipts.push_back(receipt);
  }
  // A file that JSON cannot describe is merely read again next time.
  if (receipts.empty() || !is_valid_utf8(key) || !state->can_be_stored()) merged.erase(key);
}

const std::vector<Receipt>& VerificationCache::known_at_start(std::string_view key) const {
  static const std::vector<Receipt> none;
  const auto found = snapshot_->find(key);
  return found != snapshot_->end() ? found->second : none;
}

// The table's lock is held just for the lookup; the caller then locks the entry itself. A new
// entry starts with a copy of the receipts known at the start, so that the run can drop some
// without touching the shared snapshot.
Guarded<VerificationCache::PathReceipts>& VerificationCache::entries_for(const std::string& key) {
  const auto entries = entries_[std::hash<std::string>{}(key) % entry_tables].lock();
  if (const auto found = entries->find(key); found != entries->end()) return found->second;
  return entries->try_emplace(key, PathReceipts{known_at_start(key)}).first->second;
}

Result<> VerifiedFiles::verify_installed_content(const Path& path, const Path& record_path, std::string_view sha512) {
  const auto before = TRY(fingerprint_file(path));
  auto actual = TRY(hash_file(path, Algorithm::sha512));
  if (!equals_ignoring_ascii_case(actual, sha512)) return fail("Installed content checksum mismatch: {}", record_path);
  // If the file changed during the read, the call still succeeds but leaves no receipt.
  if (TRY(fingerprint_file(path)) == before) add(record_path, std::move(actual), before);
  return {};
}

void VerifiedFiles::add(const Path& record_path, std::string sha512, const Fingerprint& fingerprint) {
  files_.lock()->emplace_back(record_path, Receipt{std::move(sha512), fingerprint});
}

void VerifiedFiles::remember_verified_files(const Path& base_folder, VerificationStore& store) {
  // Takes the list out under the lock and leaves an empty one, so a second call does not record
  // the same files again.
  const auto files = std::exchange(*files_.lock(), {});
  if (files.empty()) return;
  VerificationCache run(store, Verify::changed_files);
  for (const auto& [path, receipt] : files) run.remember(base_folder / path, receipt.expected, receipt.fingerprint);
  run.save().ignore();
}

}  // namespace velmor
