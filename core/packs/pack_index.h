// The two pack formats as they arrive: a Modrinth index or a CurseForge manifest, each one JSON entry at the root of a
// ZIP archive. Archives come from strangers, so the entry count and the size of that JSON are bounded before a byte of
// it is read, and a CurseForge manifest is turned into the Modrinth shape so that everything after reading is shared.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/zip_archive.h"
#include "instances/instance.h"

namespace velmor {

inline constexpr std::size_t max_pack_archive_entries = 20'000;
inline constexpr std::uint64_t max_pack_manifest_bytes = 16 * 1024 * 1024;
inline constexpr std::size_t max_pack_files = 10'000;

inline constexpr std::string_view modrinth_index_entry = "modrinth.index.json";
inline constexpr std::string_view curseforge_manifest_entry = "manifest.json";

using TextMap = std::map<std::string, std::string>;

struct PackFile {
  /// Relative to the instance, "/" between components.
  std::string path;
  TextMap hashes;
  std::optional<TextMap> env;
  std::vector<std::string> downloads;
  /// Announced by the pack's author; the real size may differ.
  std::uint64_t file_size = 0;
};

struct Index {
  std::uint32_t format_version = 0;
  std::string game;
  std::optional<std::string> version_id;
  std::string name;
  std::vector<PackFile> files;
  TextMap dependencies;
};

VELMOR_JSON_CODEC(PackFile);
VELMOR_JSON_CODEC(Index);

namespace curseforge_pack {

struct Loader {
  std::string id;
};

struct Minecraft {
  std::string version;
  std::vector<Loader> mod_loaders;
  std::vector<json::Raw> libraries;
  std::optional<std::uint32_t> recommended_ram;
};

struct Entry {
  std::uint64_t project_id = 0;
  std::uint64_t file_id = 0;
  bool required = true;
};

std::string default_overrides_folder();

struct Manifest {
  std::string manifest_type;
  std::uint32_t manifest_version = 0;
  std::string name;
  std::optional<std::string> version;
  Minecraft minecraft;
  std::vector<Entry> files;
  std::string overrides = default_overrides_folder();
};

}  // namespace curseforge_pack

VELMOR_JSON_CODEC(curseforge_pack::Loader);
VELMOR_JSON_CODEC(curseforge_pack::Minecraft);
VELMOR_JSON_CODEC(curseforge_pack::Entry);
VELMOR_JSON_CODEC(curseforge_pack::Manifest);

/// Shared by the reader that opened it and the staging that extracts overrides from it, on one thread at a time.
using PackArchive = std::shared_ptr<const ZipArchive>;

template <class Record>
struct ReadPack {
  PackArchive archive;
  Record record;
};

Result<ReadPack<Index>> read_modrinth_index_from_file(const Path& path);
Result<ReadPack<curseforge_pack::Manifest>> read_curseforge_manifest_from_file(const Path& path);
Result<Index> read_modrinth_index_from_archive(const ZipArchive& archive, const std::string& entry);
Result<curseforge_pack::Manifest> read_curseforge_manifest_from_archive(const ZipArchive& archive,
                                                                        const std::string& entry);

/// One optional file that a pack offers, for the player to choose.
struct OptionalPackFile {
  std::string id;
  std::string name;
  bool operator==(const OptionalPackFile&) const = default;
};
VELMOR_JSON_CODEC(OptionalPackFile);

/// "required" when the pack says nothing for the client.
std::string pack_file_client_requirement(const PackFile& file);

Result<std::vector<OptionalPackFile>> inspect_modrinth_pack(const Path& path);

/// Refuses what the installer would refuse before reading any file of the index.
Result<> check_modrinth_index(const Index& index);

struct PackGame {
  std::string game_version;
  Loader loader;
};

/// From the "minecraft" key and at most one loader key.
Result<PackGame> loader_from_pack_dependencies(const TextMap& dependencies);

/// Checks the manifest and gives its game and loader as a Modrinth dependency map.
Result<TextMap> validate_curseforge_manifest(const curseforge_pack::Manifest& manifest);

}  // namespace velmor
