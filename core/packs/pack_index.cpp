/*
 * Reads the manifest of a Modrinth or CurseForge pack out of its archive and turns what it says
 * about the game into one common form. Reading checks the size, the kind of entry and the JSON;
 * whether the contents are supported is judged apart, by check_modrinth_index and
 * validate_curseforge_manifest. The latter also builds a dependency map with the keys that
 * loader_from_pack_dependencies understands, so both formats can reach the same choice of game
 * version and loader.
 */
#include "packs/pack_index.h"

#include <algorithm>

#include "base/text.h"
#include "catalog/portable_path.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<PackFile> = json::record("PackFile",  //
                                                     field<&PackFile::path>("path"), field<&PackFile::hashes>("hashes"),
                                                     field<&PackFile::env>("env"),
                                                     field<&PackFile::downloads>("downloads"),
                                                     field<&PackFile::file_size>("fileSize"));
VELMOR_JSON_RECORD(PackFile);

template <>
constexpr auto json::fields<Index> = json::record("Index",  //
                                                  field<&Index::format_version>("formatVersion"),
                                                  field<&Index::game>("game"), field<&Index::version_id>("versionId"),
                                                  field<&Index::name>("name"), field<&Index::files>("files"),
                                                  field<&Index::dependencies>("dependencies"));
VELMOR_JSON_RECORD(Index);

namespace curseforge_pack {
std::string default_overrides_folder() { return "overrides"; }
}  // namespace curseforge_pack

template <>
constexpr auto json::fields<curseforge_pack::Loader> = json::record("Loader",
                                                                    field<&curseforge_pack::Loader::id>("id"));
VELMOR_JSON_RECORD(curseforge_pack::Loader);

// The libraries are read so that validate_curseforge_manifest can refuse a pack that lists some.
template <>
constexpr auto json::fields<curseforge_pack::Minecraft> =
    json::record("Minecraft",  //
                 field<&curseforge_pack::Minecraft::version>("version"),
                 field<&curseforge_pack::Minecraft::mod_loaders>("modLoaders"),
                 field<&curseforge_pack::Minecraft::libraries>("libraries").defaulted(),
                 field<&curseforge_pack::Minecraft::recommended_ram>("recommendedRam"));
VELMOR_JSON_RECORD(curseforge_pack::Minecraft);

template <>
constexpr auto json::fields<curseforge_pack::Entry> = json::record(
    "Entry",  //
    field<&curseforge_pack::Entry::project_id>("projectID"), field<&curseforge_pack::Entry::file_id>("fileID"),
    field<&curseforge_pack::Entry::required>("required").defaulted());
VELMOR_JSON_RECORD(curseforge_pack::Entry);

template <>
constexpr auto json::fields<curseforge_pack::Manifest> = json::record(
    "Manifest",  //
    field<&curseforge_pack::Manifest::manifest_type>("manifestType"),
    field<&curseforge_pack::Manifest::manifest_version>("manifestVersion"),
    field<&curseforge_pack::Manifest::name>("name"), field<&curseforge_pack::Manifest::version>("version"),
    field<&curseforge_pack::Manifest::minecraft>("minecraft"), field<&curseforge_pack::Manifest::files>("files"),
    field<&curseforge_pack::Manifest::overrides>("overrides").defaulted());
VELMOR_JSON_RECORD(curseforge_pack::Manifest);

template <>
constexpr auto json::fields<OptionalPackFile> = json::record("OptionalPackFile",  //
                                                             field<&OptionalPackFile::id>("id"),
                                                             field<&OptionalPackFile::name>("name"));
VELMOR_JSON_RECORD(OptionalPackFile);

namespace {

// Shared by both formats; Record decides which JSON shape is expected, and the name finds the
// entry and appears in the messages.
template <class Record>
Result<Record> read_pack_entry(const ZipArchive& archive, const std::string& name) {
  const auto entry = TRY(archive.locate(name).context("Modpack is missing {}", name));
  if (entry.type != os::FileType::file) {
    // A folder or link under the right name gets the same "Modpack is missing" opening as an entry
    // that is not there, with the exact reason as its cause.
    return fail(CoreError(fmt::format("Archive entry {} is not a file", name))
                    .wrapped_in(fmt::format("Modpack is missing {}", name)));
  }
  // The size that the archive states is checked before anything is unpacked.
  if (entry.size > max_pack_manifest_bytes) return fail("Modpack manifest is too large");
  // An entry of exactly max_pack_manifest_bytes passes the check above, and a limit one byte
  // higher leaves room for it.
  auto text = TRY(archive.read(entry, max_pack_manifest_bytes + 1).context("Modpack is missing {}", name));
  return json::read<Record>(text);
}

template <class Record>
Result<ReadPack<Record>> read_pack_from_file(const Path& path, std::string_view entry) {
  auto file = TRY(os::File::open(path).context("Could not read {}", path));
  auto opened = TRY(ZipArchive::open(std::move(file)));
  // Counted before the manifest is looked up, so an archive with too many entries fails even when
  // its manifest is sound.
  if (opened.size() > max_pack_archive_entries) return fail("Modpack archive has too many entries");
  // The pack shares ownership of the open archive, so a caller can read more entries later without
  // opening the path again, as inspect_modrinth_pack does.
  auto archive = std::make_shared<const ZipArchive>(std::move(opened));
  auto record = TRY(read_pack_entry<Record>(*archive, std::string(entry)));
  return ReadPack<Record>{std::move(archive), std::move(record)};
}

}  // namespace

Result<ReadPack<Index>> read_modrinth_index_from_file(const Path& path) {
  return read_pack_from_file<Index>(path, modrinth_index_entry);
}

Result<ReadPack<curseforge_pack::Manifest>> read_curseforge_manifest_from_file(const Path& path) {
  return read_pack_from_file<curseforge_pack::Manifest>(path, curseforge_manifest_entry);
}

// For an archive that the caller has already opened. The entry name is the caller's choice, and
// the number of entries is not checked on this way.
Result<Index> read_modrinth_index_from_archive(const ZipArchive& archive, const std::string& entry) {
  return read_pack_entry<Index>(archive, entry);
}

Result<curseforge_pack::Manifest> read_curseforge_manifest_from_archive(const ZipArchive& archive,
                                                                        const std::string& entry) {
  return read_pack_entry<curseforge_pack::Manifest>(archive, entry);
}

// A file without env, or whose env says nothing of the client, counts as required. Other values
// are returned as they stand, and the caller has to deal with unknown ones.
std::string pack_file_client_requirement(const PackFile& file) {
  if (file.env) {
    if (const auto client = file.env->find("client"); client != file.env->end()) return client->second;
  }
  return "required";
}

// Judges the format, the game and the number of files, where exactly max_pack_files still passes.
// Paths, hashes and dependencies are not looked at here.
Result<> check_modrinth_index(const Index& index) {
  if (index.format_version != 1 || index.game != "minecraft") return fail("Unsupported modpack format or game");
  if (index.files.size() > max_pack_files) return fail("Modpack contains too many files");
  return {};
}

// Lists the files that the player may choose. One that is optional for the client is left out when
// the archive already brings a file for the same path among its overrides.
Result<std::vector<OptionalPackFile>> inspect_modrinth_pack(const Path& path) {
  const auto pack = TRY(read_modrinth_index_from_file(path));
  TRY(check_modrinth_index(pack.record));

  std::vector<std::string> overridden;
  for (const auto& entry : TRY(pack.archive->entries())) {
    for (const std::string_view prefix : {"overrides/", "client-overrides/"}) {
      if (entry.name.starts_with(prefix)) {
        // "overrides/mods/a.jar" becomes "mods/a.jar", the form in which the index gives its
        // paths.
        overridden.push_back(entry.name.substr(prefix.size()));
        break;
      }
    }
  }
  // The binary search below needs sorted names.
  std::ranges::sort(overridden);

  std::vector<OptionalPackFile> optional;
  for (const auto& file : pack.record.files) {
    if (pack_file_client_requirement(file) != "optional") continue;
    if (std::ranges::binary_search(overridden, file.path)) continue;
    // The index has no display name for a file, so its path serves as both the id and the name.
    optional.push_back({file.path, file.path});
  }
  return optional;
}

// Turns a dependency map into the game version and at most one loader, with the loader's version
// in the form that this loader uses.
Result<PackGame> loader_from_pack_dependencies(const TextMap& dependencies) {
  const auto minecraft = dependencies.find("minecraft");
  if (minecraft == dependencies.end()) return fail("Modpack has no Minecraft version");
  const auto& game = minecraft->second;

  std::optional<std::pair<std::string, std::string>> chosen;
  // Unknown keys are looked for in a pass of their own, so that a pack with "forge" and an
  // unsupported loader is told about the unsupported one and not about having two.
  for (const auto& [key, value] : dependencies) {
    if (key == "minecraft") continue;
    if (key != "forge" && key != "neoforge" && key != "fabric-loader") {
      return fail("This pack needs an unsupported loader (supported: Fabric, Forge, NeoForge)");
    }
  }
  for (const auto& [key, value] : dependencies) {
    if (key == "minecraft") continue;
    if (chosen) return fail("Modpack specifies multiple loaders");
    chosen.emplace(key, value);
  }

  PackGame result{game, {}};
  // A pack that names only Minecraft is valid and gets no loader.
  if (!chosen) return result;
  const auto& [key, value] = *chosen;
  if (key == "fabric-loader") {
    result.loader = {Loader::Fabric, value};
  } else if (key == "forge") {
    // Forge versions carry the game version in front: for 1.20.1, "47.2.0" becomes
    // "1.20.1-47.2.0", while one that already has the prefix stays as it is.
    result.loader = {Loader::Forge, value.starts_with(game + "-") ? value : game + "-" + value};
  } else {
    // NeoForge takes the prefix for 1.20.1 alone, so "47.1.79" becomes "1.20.1-47.1.79" there, but
    // "21.1.5" for 1.21.1 is left unchanged.
    const bool old_form = game == "1.20.1" && !value.starts_with("1.20.1-");
    result.loader = {Loader::NeoForge, old_form ? "1.20.1-" + value : value};
  }
  return result;
}

// Refuses what cannot be installed and otherwise returns the manifest's game and loader as a
// dependency map. The project and file ids in it are not checked here.
Result<TextMap> validate_curseforge_manifest(const curseforge_pack::Manifest& manifest) {
  if (manifest.manifest_type != "minecraftModpack" || manifest.manifest_version != 1) {
    return fail("Unsupported CurseForge manifest");
  }
  if (manifest.files.size() > max_pack_files) return fail("Modpack contains too many files");
  // After this there is at most one loader, so taking the front one below overlooks nothing.
  if (manifest.minecraft.mod_loaders.size() > 1) return fail("Modpack specifies multiple loaders");
  if (!manifest.minecraft.libraries.empty()) return fail("Legacy custom pack libraries are unsupported");
  TRY(check_portable_path(manifest.overrides));

  TextMap dependencies{{"minecraft", manifest.minecraft.version}};
  if (manifest.minecraft.mod_loaders.empty()) return dependencies;
  const auto& id = manifest.minecraft.mod_loaders.front().id;
  static constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
      {"forge-", "forge"}, {"neoforge-", "neoforge"}, {"fabric-", "fabric-loader"}};
  // The order of the prefixes does not matter, because "neoforge-20.4.1" does not start with
  // "forge-"; at most one of them fits an id.
  for (const auto& [prefix, key] : prefixes) {
    if (!id.starts_with(prefix)) continue;
    // An id that is only "forge-" would otherwise give a loader with an empty version.
    if (id.size() == prefix.size()) return fail("Pack loader has no version");
    // "forge-47.2.0" is stored as "forge" with "47.2.0"; the game version is put in front later,
    // by loader_from_pack_dependencies.
    dependencies.emplace(key, id.substr(prefix.size()));
    return dependencies;
  }
  return fail("Unsupported pack loader: {}. Project Velmor supports Fabric, Forge, and NeoForge.", in_quotes(id));
}

}  // namespace velmor
