// Remembers which digest was verified for which exact state of a file, so that a launch need not read it again.
//
// The receipts are used in runs. A run starts from the store's snapshot and merges its findings into whatever the file
// holds when it is saved, so that overlapping runs keep each other's receipts.
// Lock order: the store, one of a run's tables, one path's receipts.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/guarded.h"
#include "files/fingerprint.h"

namespace velmor {

namespace verification {

struct Receipt {
  /// The digest, in lower case.
  std::string expected;
  Fingerprint fingerprint;

  bool operator==(const Receipt&) const = default;
};

/// Looks a path up by its text, without a string made for it.
struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// By canonical path.
using Receipts = std::unordered_map<std::string, std::vector<Receipt>, PathHash, std::equal_to<>>;

}  // namespace verification

/// The receipts file of one data directory, read again only when it changed.
class VerificationStore {
 public:
  explicit VerificationStore(const Path& data_directory);

  const Path& path() const { return path_; }

 private:
  friend class VerificationCache;

  struct Loaded {
    std::optional<Fingerprint> file;
    std::shared_ptr<const verification::Receipts> receipts;
  };

  std::shared_ptr<const verification::Receipts> snapshot(Loaded& loaded) const;

  Path path_;
  Guarded<Loaded> loaded_;
};

enum class Verify {
  /// A receipt for the file's present state is enough.
  changed_files,
  /// Every file is read once in the run.
  everything,
};

/// One run. Its members may be called from many threads.
class VerificationCache {
 public:
  VerificationCache(VerificationStore& store, Verify depth);

  bool is_refreshing() const { return depth_ == Verify::everything; }
  /// How many files this run has read.
  std::uint64_t hashed() const { return hashed_; }

  /// Whether the file has this SHA-1, SHA-256 or SHA-512 digest, and this size if one is given.
  Result<bool> verify_file_checksum(const Path& path, std::string_view digest, std::optional<std::uint64_t> size = {});
  /// The same for a caller that has just inspected a canonical path.
  Result<bool> verify_file_checksum(const Path& canonical, const os::FileInfo& info, std::string_view digest);

  /// Whether a receipt that the run began with vouches for this state of the file: the road of thousands of files in
  /// place, which neither reads the file nor locks anything. Always false in a run that refreshes.
  bool has_receipt(std::string_view canonical, const os::FileInfo& info, std::string_view digest) const;

  /// A SHA-512 that was on record for the file's present state when the run began.
  std::optional<std::string> cached_sha512(const Path& path) const;

  /// Records a digest that the caller computed itself, if the file still is as it was then.
  void remember(const Path& path, std::string_view digest, const Fingerprint& fingerprint);

  Result<> save();

 private:
  struct PathReceipts {
    std::vector<verification::Receipt> receipts;
    /// The digests that were computed during this run.
    std::set<std::string> verified;
  };

  const std::vector<verification::Receipt>& known_at_start(std::string_view key) const;
  Guarded<PathReceipts>& entries_for(const std::string& key);
  void merge_into(verification::Receipts& merged, const std::string& key, const PathReceipts& found,
                  const std::optional<Fingerprint>& state) const;

  VerificationStore& store_;
  Verify depth_;
  std::shared_ptr<const verification::Receipts> snapshot_;
  /// Only the paths whose receipts this run had to touch, spread over a few tables so that workers that check files
  /// side by side seldom wait for each other.
  static constexpr std::size_t entry_tables = 16;
  std::array<Guarded<std::unordered_map<std::string, Guarded<PathReceipts>>>, entry_tables> entries_;
  std::atomic<std::uint64_t> hashed_ = 0;
  std::atomic<bool> changed_ = false;
};

Result<std::shared_ptr<VerificationCache>> load_verification_cache(VerificationStore& store, Verify depth);

/// Content files that were just placed and read, to become receipts once they are in their final place.
class VerifiedFiles {
 public:
  /// Always reads the file. `record_path` is where it will lie, relative to the folder given to `remember`.
  Result<> verify_installed_content(const Path& path, const Path& record_path, std::string_view sha512);
  /// For a caller that hashed the bytes as it wrote them.
  void add(const Path& record_path, std::string sha512, const Fingerprint& fingerprint);
  /// Failures are dropped: the price of a lost receipt is one more read.
  void remember_verified_files(const Path& base_folder, VerificationStore& store);

 private:
  Guarded<std::vector<std::pair<Path, verification::Receipt>>> files_;
};

}  // namespace velmor
