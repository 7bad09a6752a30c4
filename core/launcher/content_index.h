// Which instances hold which projects. Whoever changes an instance's content outside `with_instance_mutation` reindexes
// it afterwards. None of these may be called with the library lock held.
#pragma once

#include <map>
#include <stop_token>

#include "catalog/version.h"
#include "launcher/launcher.h"

namespace velmor {

class ModrinthClient;

/// Takes a new inventory of those of the kinds whose files changed.
Result<> reindex_instance_content(Launcher& launcher, Uuid id, const std::vector<ContentKind>& kinds);
/// A failure is dropped; the background indexer makes up for it.
void reindex_instance_all_kinds(Launcher& launcher, Uuid id);
/// Follows a change: reindexes the kinds whose stamps moved, or forgets an instance that is gone.
void sync_instance_content_index(Launcher& launcher, Uuid id, const ContentStamps& before);

/// Whether the instance holds a file of any of the projects. Exact: it reindexes, and asks Modrinth when it must.
Result<bool> query_project_membership(Launcher& launcher, Uuid id, ContentKind kind,
                                      const std::vector<std::string>& projects);
/// The same from the index alone, for the instances about which it is sure.
Result<std::map<Uuid, bool>> match_indexed_projects(Launcher& launcher, ContentKind kind,
                                                    const std::vector<std::string>& projects);

/// The release of each SHA-512 that Modrinth knows. The index learns every answer.
Result<std::map<std::string, Version>> resolve_provider_identities(Launcher& launcher, const ModrinthClient& client,
                                                                   const std::vector<std::string>& hashes);
/// The same, as project ids.
Result<std::map<std::string, std::string>> identify_modrinth_hashes(Launcher& launcher,
                                                                    const std::vector<std::string>& hashes);

/// The background indexer's thread, as system tools show it.
inline constexpr std::string_view content_indexer_thread_name = "content-index";

/// The background indexer, until it is stopped, on a thread of that name.
void run_content_indexer(std::stop_token stop, Launcher& launcher);

}  // namespace velmor
