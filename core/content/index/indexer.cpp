/*
 * Compares content folders with the index, hashes the scopes that differ, and has unknown digests
 * identified before answering membership questions. Two paths write: a direct one for a single
 * instance, which keeps its index lock from comparison to write, and a background pass, which
 * gathers changes from all instances and writes them together. The pass lets go of each lock in
 * between, so its writes are checked again against what was read. Questions about one instance
 * refresh it first, while questions about all use the index as it stands.
 */
#include "content/index/indexer.h"

#include <algorithm>
#include <set>

#include "base/batches.h"
#include "base/wake_signal.h"
#include "base/workers.h"
#include "content/scan.h"

namespace velmor {
namespace {

constexpr std::size_t identification_batch = 100;
constexpr std::size_t most_projects = 8;
constexpr auto pause_between_passes = 60s;

std::map<Uuid, std::string> collect_instance_stamps(const std::vector<Instance>& instances, ContentKind kind) {
  std::map<Uuid, std::string> stamps;
  for (const auto& instance : instances) {
    // An instance whose stamp can't be taken is left out, and the query then gives no answer for
    // it.
    if (auto stamp = compute_content_stamp(instance, kind)) stamps.emplace(instance.id, std::move(*stamp));
  }
  return stamps;
}

}  // namespace

Result<> check_project_selection(const std::vector<std::string>& projects) {
  if (projects.empty() || projects.size() > most_projects) return fail("Invalid project selection");
  return {};
}

Result<ScopeState> ContentIndexer::observe(Uuid id, ContentKind kind) const {
  const auto instance = TRY(find_instance(id));
  auto stamp = TRY(compute_content_stamp(instance, kind));
  auto inventory = TRY(fingerprint_instance_content(instance, kind, digests.data_directory));
  return ScopeState{std::move(stamp), std::move(inventory)};
}

Result<std::optional<PendingScope>> ContentIndexer::changed_scope(Uuid id, ContentKind kind) const {
  const auto state = TRY(observe(id, kind));
  // Read before the slow hashing and carried along, so that a later write can tell whether the
  // index has moved on.
  auto indexed = TRY(index.read_indexed_scope(id, kind));
  if (indexed == state) return std::nullopt;
  const auto instance = TRY(find_instance(id));
  auto files = TRY(build_content_inventory(instance, kind, digests, stop));
  // The folder may change while its files are hashed. If the state differs afterwards, the list
  // could mix old and new files and must not be stored under the earlier stamp.
  if (TRY(observe(id, kind)) != state) return fail("Instance content changed during indexing");
  return PendingScope{id, std::move(indexed), {kind, state, std::move(files)}};
}

Result<> ContentIndexer::reindex_instance_content(Uuid id, const std::vector<ContentKind>& kinds) const {
  const std::lock_guard turn(index.instance_lock(id));
  std::vector<IndexedScope> changed;
  for (const auto kind : kinds) {
    if (auto pending = TRY(changed_scope(id, kind))) changed.push_back(std::move(pending->scope));
  }
  return index.replace_content_scopes(id, changed);
}

Result<std::vector<PendingScope>> ContentIndexer::write_scopes(std::vector<PendingScope> scopes) const {
  if (scopes.empty()) return scopes;
  std::vector<std::mutex*> turns;
  for (const auto& pending : scopes) turns.push_back(&index.instance_lock(pending.id));
  // Instances share 32 mutexes by their first id byte, so bytes 1 and 33 give the same one.
  // Sorting puts repeats side by side for `unique`, since locking a mutex twice from one thread is
  // undefined.
  std::ranges::sort(turns);
  const auto [first_repeat, end] = std::ranges::unique(turns);
  turns.erase(first_repeat, end);
  // In one order, so that two writers cannot wait for each other.
  std::vector<std::unique_lock<std::mutex>> held;
  for (auto* turn : turns) held.emplace_back(*turn);

  std::set<Uuid> kept;
  // Listed only once the locks are held. An instance deleted before this is dropped here, and one
  // deleted later has its rows removed after these locks are released.
  for (const auto& instance : list_instances()) kept.insert(instance.id);
  std::erase_if(scopes, [&](const PendingScope& pending) { return !kept.contains(pending.id); });
  return index.replace_unchanged_scopes(std::move(scopes));
}

void ContentIndexer::sync_instance_content_index(Uuid id, const ContentStamps& before) const {
  const auto instance = find_instance(id);
  if (!instance) {
    // A reindex that is under way would otherwise write its rows back.
    const std::lock_guard turn(index.instance_lock(id));
    return index.delete_instance_scopes(id).ignore();
  }
  std::vector<ContentKind> changed;
  for (const auto& [kind, stamp] : snapshot_content_stamps(*instance)) {
    // A kind that `before` lacks counts as changed.
    if (!before.contains(kind) || before.at(kind) != stamp) changed.push_back(kind);
  }
  if (!changed.empty()) reindex_instance_content(id, changed).ignore();
}

Result<> ContentIndexer::identify_unknown_content(Uuid id, ContentKind kind) const {
  const auto hashes = TRY(index.unidentified_hashes(id, kind));
  // Batches stored before a failure stay in the index, so a later call asks only about the rest.
  // For 250 digests that means three requests.
  for (const auto& batch : in_batches<std::string>(hashes, identification_batch)) TRY(identify(batch));
  return {};
}

void ContentIndexer::make_pass() const {
  std::vector<PendingScope> changed;
  std::vector<std::pair<Uuid, ContentKind>> indexed;
  for (const auto& instance : list_instances()) {
    // Released at the end of each instance. It must not last until `write_scopes`, which takes the
    // same mutexes again.
    const std::lock_guard turn(index.instance_lock(instance.id));
    for (const auto kind : content_kinds) {
      if (stop.stop_requested()) return;
      auto pending = changed_scope(instance.id, kind);
      // A scope that fails is skipped, and the others go on.
      if (!pending) continue;
      if (*pending) {
        changed.push_back(std::move(**pending));
      } else {
        // Unchanged scopes are identified too, because stored identities expire even when the
        // files stay the same.
        indexed.emplace_back(instance.id, kind);
      }
    }
  }
  if (auto written = write_scopes(std::move(changed))) {
    for (const auto& pending : *written) indexed.emplace_back(pending.id, pending.scope.kind);
  }
  // Comes after the write, since the digests to ask about are read from the indexed rows.
  for (const auto& [id, kind] : indexed) {
    if (stop.stop_requested()) return;
    identify_unknown_content(id, kind).ignore();
  }
}

void ContentIndexer::keep_indexing() const {
  do {
    contain_panic([this] {
      make_pass();
      return Result<>();
    }).ignore();
  } while (sleep_unless_stopped(pause_between_passes, stop));
}

Result<bool> ContentIndexer::query_project_membership(Uuid id, ContentKind kind,
                                                      const std::vector<std::string>& projects) const {
  TRY(check_project_selection(projects));
  TRY(reindex_instance_content(id, {kind}));
  const auto instance = TRY(find_instance(id));
  // Taken after the reindex. If the folder changes in between, the stamps differ and the index
  // gives no answer rather than an old one.
  const auto stamp = TRY(compute_content_stamp(instance, kind));
  const auto ask = [&] { return index.query_content_membership(kind, projects, {{id, stamp}}); };

  auto answers = TRY(ask());
  // Modrinth is asked only when the index alone can't settle the question.
  if (!answers.contains(id)) {
    TRY(identify_unknown_content(id, kind));
    answers = TRY(ask());
  }
  if (!answers.contains(id)) return fail("Instance content changed while checking installed projects. Try again.");
  return answers.at(id);
}

Result<std::map<Uuid, bool>> ContentIndexer::match_indexed_projects(ContentKind kind,
                                                                    const std::vector<std::string>& projects) const {
  TRY(check_project_selection(projects));
  // Reads no file contents and asks no provider, so instances that are stale or unsettled are
  // simply missing from the result.
  return index.query_content_membership(kind, projects, collect_instance_stamps(list_instances(), kind));
}

}  // namespace velmor
