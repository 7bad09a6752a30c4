// Browsing the catalogues, for everyone or for one instance: its game version and loader then replace the page's
// filters. No lock is held while a catalogue is asked.
#pragma once

#include "catalog/search.h"
#include "catalog/version.h"
#include "launcher/launcher.h"

namespace velmor {

Result<Search> modrinth_search(Launcher& launcher, const std::string& query, const std::string& kind,
                               std::optional<Uuid> id, std::uint64_t offset, std::optional<SearchOptions> options);

// Both are newest first.
Result<std::vector<Version>> modrinth_versions(Launcher& launcher, const std::string& project, std::optional<Uuid> id);
Result<std::vector<Version>> curseforge_versions(Launcher& launcher, const std::string& project,
                                                 std::optional<Uuid> id);

// For a project of either catalogue.
Result<std::optional<std::string>> provider_project_icon(Launcher& launcher, const std::string& project);
Result<std::string> project_version_changelog(Launcher& launcher, const std::string& project,
                                              const std::string& version);

}  // namespace velmor
