// Resource packs, data packs and shader packs have dependencies as mods do, but no loader to match, and only their
// ZIP form can be installed. This fits them to the one resolver.
#pragma once

#include "catalog/resolver.h"
#include "instances/content_kind.h"

namespace velmor {

/// Whether the release can be installed as content of this kind. Any release passes as a mod.
bool has_zip_artifact(ContentKind kind, const Version& release);

/// The requested pack and those that it needs, without the ones that the instance has.
Result<std::vector<Version>> resolve_planned_dependencies(const VersionSource& catalogue, const Instance& instance,
                                                          std::string_view version_id, ContentKind kind);

}  // namespace velmor
