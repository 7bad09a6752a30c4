// The mods that an instance has, as the resolver wants them: releases. The manifest knows those that the launcher
// placed; any other jar is identified by its digest, so that a dependency the player added is not installed twice.
#pragma once

#include <functional>
#include <map>

#include "content/manifest.h"

namespace velmor {

class ContentHashCache;
class VerificationCache;

struct ManagedMod {
  Version release;
  std::string filename;
  std::string sha512;
};

/// The enabled mods with a recorded release, in the manifest's order. One that was changed is a failure.
Result<std::vector<ManagedMod>> read_managed_mods(const Instance& instance, const Path& data_directory,
                                                  VerificationCache& verification);

/// The Modrinth release of each SHA-512 that has one.
using IdentifyHashes = std::function<Result<std::map<std::string, Version>>(const std::vector<std::string>& hashes)>;

/// Every enabled mod that Modrinth knows, those from CurseForge included.
Result<std::vector<Version>> scan_installed_mods(const Instance& instance, const Path& data_directory,
                                                 const std::vector<ManagedMod>& managed,
                                                 const VerificationCache& verification, ContentHashCache& hash_cache,
                                                 const IdentifyHashes& identify);

}  // namespace velmor
