// Which Modrinth release a file is, by its SHA-512. Answers are kept on disk, "unknown" too, and a digest that one
// caller is asking about is not asked by another: the indexer and the update check often want the same files at once.
#pragma once

#include <condition_variable>
#include <set>

#include "base/guarded.h"
#include "catalog/version.h"

namespace velmor {

class ModrinthClient;

class IdentityCache {
 public:
  struct Entry {
    /// When Modrinth was asked, in Unix seconds.
    std::uint64_t checked = 0;
    std::optional<Version> version;

    bool is_fresh(std::uint64_t now) const;
  };

  /// By digest. One that Modrinth does not know is left out.
  using Identities = std::map<std::string, Version>;

  explicit IdentityCache(const Path& data_directory);

  /// All the answers or a failure. What was learnt before a failure is kept.
  Result<Identities> resolve_modrinth_identities(const ModrinthClient& client, const std::vector<std::string>& digests);

 private:
  struct State {
    /// Read from the file on first use.
    std::optional<std::map<std::string, Entry>> entries;
    std::set<std::string> in_flight;
    bool has_unsaved_answers = false;
  };

  /// Moves what is known from `pending` to `found`, then claims the next digests to ask about. Waits while others are
  /// asking about all that remain. Empty when nothing remains.
  std::vector<std::string> claim_batch(std::set<std::string>& pending, Identities& found);
  /// Asks about claimed digests, and releases them whatever happens.
  Result<Identities> look_up(const ModrinthClient& client, const std::vector<std::string>& batch);
  void save();

  const Path file_;
  Guarded<State> state_;
  std::condition_variable batch_ended_;
  /// Taken before `state_`, so that an older copy never overwrites a newer one.
  std::mutex saving_;
};

}  // namespace velmor
