// Keeps the content index true, and answers from it. Players and games change the folders behind the launcher's back,
// so every answer is tied to the stamp of the folder that it is about.
// Lock order: an instance's index lock, then briefly the library or the database. Neither of those two is held while a
// file is hashed or Modrinth is asked.
#pragma once

#include <functional>

#include "content/index/content_index.h"
#include "instances/library.h"

namespace velmor {

/// A question names one to eight projects.
Result<> check_project_selection(const std::vector<std::string>& projects);

/// Made for one operation, from the parts that it works with.
struct ContentIndexer {
  ContentIndex& index;
  const Guarded<InstanceLibrary>& library;
  KnownDigests digests;
  /// Asks Modrinth about these SHA-512s, and stores the answers in the index.
  std::function<Result<>(const std::vector<std::string>& hashes)> identify;
  std::stop_token stop;

  /// Writes all the scopes that changed, or none.
  Result<> reindex_instance_content(Uuid id, const std::vector<ContentKind>& kinds) const;
  void sync_instance_content_index(Uuid id, const ContentStamps& before) const;
  Result<> identify_unknown_content(Uuid id, ContentKind kind) const;
  /// In the background: a pass over every scope at once and another each minute, until `stop` is requested.
  void keep_indexing() const;

  Result<bool> query_project_membership(Uuid id, ContentKind kind, const std::vector<std::string>& projects) const;
  Result<std::map<Uuid, bool>> match_indexed_projects(ContentKind kind, const std::vector<std::string>& projects) const;

 private:
  /// Reindexes every scope, writing all that changed in one go, and identifies them. What fails is left for the next
  /// pass.
  void make_pass() const;
  Result<ScopeState> observe(Uuid id, ContentKind kind) const;
  /// Nothing when the index holds the scope as it is. Called with the instance's index lock held.
  Result<std::optional<PendingScope>> changed_scope(Uuid id, ContentKind kind) const;
  /// Takes the index locks of all their instances, and leaves out those that were deleted meanwhile.
  Result<std::vector<PendingScope>> write_scopes(std::vector<PendingScope> scopes) const;
  Result<Instance> find_instance(Uuid id) const { return library.lock()->find_instance(id); }
  std::vector<Instance> list_instances() const { return library.lock()->instances(); }
};

}  // namespace velmor
