// CurseForge files whose authors allow no download by other programs. The player fetches them from the website, and
// once they are in the store an install finds them like any other.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/json.h"

namespace velmor {

class CurseForgeClient;
namespace curseforge {
struct File;
struct Mod;
}  // namespace curseforge

struct ManualFile {
  std::string id;
  std::string filename;
  /// The project's.
  std::string name;
  /// The download page.
  std::string url;
  std::optional<std::string> icon;
  /// Whether the store holds the file.
  bool verified = false;
};

VELMOR_JSON_CODEC(ManualFile);

bool needs_manual_download(const curseforge::File& file);

Result<ManualFile> build_manual_download(const curseforge::Mod& project, const curseforge::File& file, bool verified);
/// Asks for the file's project.
Result<ManualFile> describe_manual_download(const CurseForgeClient& client, const curseforge::File& file,
                                            bool verified);
/// Those of the files that have no address and are not in the store yet, in their order.
Result<std::vector<ManualFile>> collect_manual_downloads(const CurseForgeClient& client,
                                                         const std::vector<curseforge::File>& files,
                                                         const Path& data_directory);
Result<> import_manual_download(const CurseForgeClient& client, const Path& data_directory, std::string_view file_id,
                                const Path& picked);

}  // namespace velmor
