// The content that came with an instance's modpack, which the player's own changes must leave alone. Packs travel
// between systems that ignore letter case, so the list is in lower case, unlike the manifest's paths.
#pragma once

#include <set>
#include <string>

#include "instances/content_kind.h"

namespace velmor {

inline constexpr std::string_view pack_base_name = ".velmor-pack-base.json";

using PackBase = std::set<std::string>;

/// Empty for an instance that is not linked to a pack.
Result<PackBase> read_pack_base(const Instance& instance);

/// Whatever the name's letter case, and whether or not it is disabled.
bool is_pack_supplied(const PackBase& base, ContentKind kind, std::string_view file_name);
Result<> ensure_not_pack_supplied(const Instance& instance, ContentKind kind, std::string_view file_name);

}  // namespace velmor
