// The game's sounds and languages: thousands of objects named by their digest and shared by all versions. Every launch
// checks each of them, so an object that is in place costs one look at its file and nothing more.
#pragma once

#include "install/profile/metadata.h"
#include "instances/instance.h"
#include "net/net_client.h"

namespace velmor {

/// The folder of an instance where versions that map their assets to resources find them by name.
inline constexpr std::string_view legacy_resources_folder = "resources";

struct Assets {
  Path root;
  std::string index_id;

  /// Where old versions find the objects under their names.
  Path virtual_tree() const { return root / "virtual" / index_id; }
};

/// The objects that the profile's asset index lists, when the index is on the disk already. Only a guess at what
/// `install_assets` will check, for reading them ahead of it.
std::vector<Download> listed_asset_objects(const Path& cache, const VersionProfile& profile);

Result<Assets> install_assets(const NetClient& client, const Path& cache, const Instance& instance,
                              const VersionProfile& profile);

}  // namespace velmor
