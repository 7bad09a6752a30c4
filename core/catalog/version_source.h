// Either catalogue, as the resolver and the update check see it. Safe to use from several threads.
#pragma once

#include "catalog/version.h"

namespace velmor {

class VersionSource {
 public:
  virtual ~VersionSource() = default;

  virtual Result<Version> fetch_version(std::string_view id) const = 0;
  /// Newest first. An empty game version or loader selects all.
  virtual Result<std::vector<Version>> list_versions(std::string_view project, std::string_view game_version,
                                                     std::string_view loader) const = 0;
};

}  // namespace velmor
