// The database of which files every content folder holds, and of what Modrinth said about them. It is only a cache: a
// damaged file is replaced, and where no file can be had it lives in memory.
#pragma once

#include <array>
#include <map>

#include "base/guarded.h"
#include "content/index/sqlite.h"
#include "content/inventory/inventory.h"

namespace velmor {

/// How a scope, which is one kind of one instance, looked when it was indexed.
struct ScopeState {
  /// `compute_content_stamp`: cheap enough to take of every instance for one question.
  std::string stamp;
  /// `fingerprint_instance_content`: also sees a file that was changed in place.
  std::string inventory;

  bool operator==(const ScopeState&) const = default;
};

struct IndexedScope {
  ContentKind kind;
  ScopeState state;
  ContentInventory files;
};

/// A scope read while nothing was locked, to be written only if the index still holds what it held then.
struct PendingScope {
  Uuid id;
  std::optional<ScopeState> indexed;
  IndexedScope scope;
};

/// Its members may be called from many threads. Each is one statement or one transaction.
class ContentIndex {
 public:
  /// Fails only when there is not even a database in memory.
  static Result<std::unique_ptr<ContentIndex>> open(const Path& data_directory);
  explicit ContentIndex(sqlite::Connection connection) : connection_(std::move(connection)) {}

  /// Held while an instance is reindexed, and so before any other lock that this takes.
  std::mutex& instance_lock(Uuid id) { return instance_locks_[id.bytes[0] % instance_locks_.size()]; }

  Result<std::optional<ScopeState>> read_indexed_scope(Uuid id, ContentKind kind);
  Result<> replace_content_scopes(Uuid id, const std::vector<IndexedScope>& scopes);
  /// In one transaction, which spares a sync for every scope of a large library. Returns the scopes it wrote.
  Result<std::vector<PendingScope>> replace_unchanged_scopes(std::vector<PendingScope> scopes);
  Result<> delete_instance_scopes(Uuid id);

  /// Of the scope's files that could be a Modrinth project's, and about which Modrinth has not been asked lately.
  Result<std::vector<std::string>> unidentified_hashes(Uuid id, ContentKind kind);
  /// `projects` has those of the hashes that Modrinth knew.
  Result<> store_provider_identities(const std::vector<std::string>& hashes,
                                     const std::map<std::string, std::string>& projects);

  /// Whether each instance holds one of the projects. One is left out when it was not indexed at the expected stamp,
  /// and when its answer depends on files that are not identified yet.
  Result<std::map<Uuid, bool>> query_content_membership(ContentKind kind, const std::vector<std::string>& projects,
                                                        const std::map<Uuid, std::string>& expected_stamps);

 private:
  std::array<std::mutex, 32> instance_locks_;
  Guarded<sqlite::Connection> connection_;
};

}  // namespace velmor
