/*
 * Each operation builds a short-lived indexer over the launcher's shared index, library and known
 * digests, and hands its work to that. When the indexer meets hashes it cannot place, it calls
 * back into `resolve_provider_identities`, which asks Modrinth through the identity cache and
 * writes the answers to the same index. Outside callers that resolve hashes take that path too, so
 * their lookups also feed the index.
 */
#include "launcher/content_index.h"

#include "catalog/modrinth/client.h"
#include "catalog/modrinth/identities.h"
#include "content/index/indexer.h"
#include "launcher/content.h"
#include "os/own_process.h"

namespace velmor {
namespace {

std::map<std::string, std::string> project_ids(const std::map<std::string, Version>& releases) {
  std::map<std::string, std::string> projects;
  for (const auto& [sha512, release] : releases) projects.emplace(sha512, release.project_id);
  return projects;
}

ContentIndexer indexer_of(Launcher& launcher, std::stop_token stop = {}) {
  // The releases are dropped here because `resolve_provider_identities` has already stored their
  // project ids in the index; the indexer needs to hear only of success or failure.
  const auto identify = [&launcher, stop](const std::vector<std::string>& hashes) -> Result<> {
    TRY(resolve_provider_identities(launcher, ModrinthClient(launcher.net, stop), hashes));
    return {};
  };
  return {*launcher.content_index, launcher.library, known_digests(launcher), identify, stop};
}

}  // namespace

Result<> reindex_instance_content(Launcher& launcher, Uuid id, const std::vector<ContentKind>& kinds) {
  return indexer_of(launcher).reindex_instance_content(id, kinds);
}

void reindex_instance_all_kinds(Launcher& launcher, Uuid id) {
  reindex_instance_content(launcher, id, {content_kinds.begin(), content_kinds.end()}).ignore();
}

void sync_instance_content_index(Launcher& launcher, Uuid id, const ContentStamps& before) {
  indexer_of(launcher).sync_instance_content_index(id, before);
}

Result<bool> query_project_membership(Launcher& launcher, Uuid id, ContentKind kind,
                                      const std::vector<std::string>& projects) {
  return indexer_of(launcher).query_project_membership(id, kind, projects);
}

Result<std::map<Uuid, bool>> match_indexed_projects(Launcher& launcher, ContentKind kind,
                                                    const std::vector<std::string>& projects) {
  return indexer_of(launcher).match_indexed_projects(kind, projects);
}

Result<std::map<std::string, Version>> resolve_provider_identities(Launcher& launcher, const ModrinthClient& client,
                                                                   const std::vector<std::string>& hashes) {
  auto releases = TRY(launcher.identities->resolve_modrinth_identities(client, hashes));
  // The full list of hashes goes along with the matches: for three hashes of which Modrinth knows
  // two, the index gets three hashes and two pairs, and can tell the third was asked about. A
  // failed store is ignored, as the caller's answer is complete without it.
  launcher.content_index->store_provider_identities(hashes, project_ids(releases)).ignore();
  return releases;
}

Result<std::map<std::string, std::string>> identify_modrinth_hashes(Launcher& launcher,
                                                                    const std::vector<std::string>& hashes) {
  const auto releases = TRY(resolve_provider_identities(launcher, ModrinthClient(launcher.net), hashes));
  return project_ids(releases);
}

void run_content_indexer(std::stop_token stop, Launcher& launcher) {
  // Named first, as the next call keeps the thread until `stop` is requested.
  os::name_this_thread(content_indexer_thread_name);
  indexer_of(launcher, stop).keep_indexing();
}

}  // namespace velmor
