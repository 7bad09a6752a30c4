// What must be added to an instance for chosen releases to work: every required dependency, one release of each
// project, and nothing that is declared incompatible. It only reads, and asks its source about nothing twice.
#pragma once

#include <unordered_map>

#include "catalog/version_source.h"

namespace velmor {

/// The installed content of one catalogue, as the resolver sees it. It can serve many resolutions.
struct DependencyContext {
  template <class Value>
  using ById = std::unordered_map<std::string, Value>;

  /// No list is empty.
  ById<std::vector<Version>> versions_by_project;
  ById<std::string> project_by_version;
  // Both give the label of the installed release that objects.
  ById<std::string> incompatible_projects;
  ById<std::string> incompatible_versions;
};

DependencyContext build_dependency_context(std::vector<Version> installed);

/// Whether the candidate may be added beside what is installed.
Result<> check_installed_conflicts(const DependencyContext& context, const Version& candidate);

/// The roots and all that they need, without what is installed, ordered by project id.
Result<std::vector<Version>> resolve_dependencies(const DependencyContext& context, const VersionSource& source,
                                                  const std::vector<Version>& roots, std::string_view game_version,
                                                  std::string_view loader);
/// The same for one root, which is fetched first.
Result<std::vector<Version>> resolve_dependencies(const DependencyContext& context, const VersionSource& source,
                                                  std::string_view version_id, std::string_view game_version,
                                                  std::string_view loader);

}  // namespace velmor
