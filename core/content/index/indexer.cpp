#include "content/index/indexer.h"

#include "base/batches.h"
#include "content/scan.h"

namespace velmor {
namespace {

constexpr std::size_t identification_batch = 100;
constexpr std::size_t most_projects = 8;

std::map<Uuid, std::string> collect_instance_stamps(const std::vector<Instance>& instances, ContentKind kind) {
  std::map<Uuid, std::string> stamps;
  for (const auto& instance : instances) {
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

Result<> ContentIndexer::reindex_instance_content(Uuid id, const std::vector<ContentKind>& kinds) const {
  const std::lock_guard turn(index.instance_lock(id));
  std::vector<IndexedScope> changed;
  for (const auto kind : kinds) {
    const auto state = TRY(observe(id, kind));
    if (TRY(index.read_indexed_scope(id, kind)) == state) continue;
    const auto instance = TRY(find_instance(id));
    auto files = TRY(build_content_inventory(instance, kind, digests, stop));
    if (TRY(observe(id, kind)) != state) return fail("Instance content changed during indexing");
    changed.push_back({kind, state, std::move(files)});
  }
  return index.replace_content_scopes(id, changed);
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
    if (!before.contains(kind) || before.at(kind) != stamp) changed.push_back(kind);
  }
  if (!changed.empty()) reindex_instance_content(id, changed).ignore();
}

Result<> ContentIndexer::identify_unknown_content(Uuid id, ContentKind kind) const {
  const auto hashes = TRY(index.unidentified_hashes(id, kind));
  for (const auto& batch : in_batches<std::string>(hashes, identification_batch)) TRY(identify(batch));
  return {};
}

void ContentIndexer::make_pass() const {
  for (const auto& instance : list_instances()) {
    for (const auto kind : content_kinds) {
      if (stop.stop_requested()) return;
      if (reindex_instance_content(instance.id, {kind})) identify_unknown_content(instance.id, kind).ignore();
    }
  }
}

Result<bool> ContentIndexer::query_project_membership(Uuid id, ContentKind kind,
                                                      const std::vector<std::string>& projects) const {
  TRY(check_project_selection(projects));
  TRY(reindex_instance_content(id, {kind}));
  const auto instance = TRY(find_instance(id));
  const auto stamp = TRY(compute_content_stamp(instance, kind));
  const auto ask = [&] { return index.query_content_membership(kind, projects, {{id, stamp}}); };

  auto answers = TRY(ask());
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
  return index.query_content_membership(kind, projects, collect_instance_stamps(list_instances(), kind));
}

}  // namespace velmor
