/*
 * Turns CurseForge's file records and numbers into the launcher's own terms. A file passes through
 * validation before it becomes a Version, so a caller of curseforge_file_to_version gets either a
 * checked result or the first failure. Two constant tables hold the numbers for project classes
 * and loaders. The loader table is searched by name when a search is built and by tag when a file
 * is read.
 */
#include "catalog/curseforge/files.h"

#include <algorithm>

#include "base/encoding.h"
#include "catalog/portable_path.h"
#include "instances/content_kind.h"

namespace velmor {
namespace {

using namespace curseforge;

struct ProjectClass {
  std::string_view kind;
  std::uint64_t id;
};

// Each content kind needs a row: curseforge_class_folder looks the kinds up in turn and passes on
// the failure for a missing one, even if a later kind would match.
constexpr std::array<ProjectClass, 5> project_classes{
    {{"mod", 6}, {"resourcepack", 12}, {"shader", 6552}, {"datapack", 6945}, {"modpack", 4471}}};

struct LoaderType {
  std::string_view name;
  /// As it stands among a file's game versions.
  std::string_view tag;
  std::uint64_t id;
};

constexpr std::array<LoaderType, 3> loader_types{
    {{"forge", "Forge", 1}, {"fabric", "Fabric", 4}, {"neoforge", "NeoForge", 6}}};

/// Such files are no longer listed, but packs still name them and they can still be downloaded.
bool is_retired(const File& file) { return file.file_status == 7 || file.file_status == 8; }

// Only relations 3 and 5 are kept, and they name a project without fixing a version. Any other
// number yields nothing, and the caller drops the entry.
std::optional<Dependency> convert_curseforge_dependency(const FileDependency& dependency) {
  const auto project = curseforge_id(dependency.mod_id);
  switch (dependency.relation_type) {
    case 3: return Dependency{.project_id = project, .dependency_type = "required"};
    case 5: return Dependency{.project_id = project, .dependency_type = "incompatible"};
    default: return std::nullopt;
  }
}

// Any number but 1 and 2, the default 0 included, counts as alpha, so an unknown type is taken for
// the least stable.
std::string version_type(const File& file) {
  if (file.release_type == 1) return "release";
  return file.release_type == 2 ? "beta" : "alpha";
}

}  // namespace

Result<> validate_curseforge_file(const File& file) {
  if (file.game_id != minecraft_game_id || file.id == 0 || file.mod_id == 0) {
    return fail("Invalid Minecraft file from CurseForge: {} (file {})", file.file_name, file.id);
  }
  // A retired file passes although it is not available: status 8 with is_available false is
  // accepted, status 4 is not.
  if (!file.is_available && !is_retired(file)) {
    return fail("CurseForge file {} (file {}) is unavailable", file.file_name, file.id);
  }
  // The name must be a single path component, and both separators are refused on every platform.
  if (file.file_name.find_first_of("/\\") != std::string::npos) return fail("Invalid CurseForge filename");
  TRY(check_portable_path(file.file_name));
  const auto sha1 = TRY(curseforge_file_sha1(file));
  // A SHA-1 digest has 20 bytes, hence 40 hex digits. Upper case passes and is kept, so a later
  // comparison has to allow for it.
  if (!is_hex(sha1, 40)) return fail("Invalid CurseForge checksum");
  return {};
}

// The first SHA-1 entry wins if there are several. Its form is not checked here.
Result<std::string> curseforge_file_sha1(const File& file) {
  const auto hash = std::ranges::find_if(file.hashes, &Hash::is_sha1);
  if (hash == file.hashes.end()) return fail("CurseForge file has no SHA-1 checksum");
  return hash->value;
}

Result<Version> curseforge_file_to_version(const File& file) {
  TRY(validate_curseforge_file(file));
  const auto sha1 = TRY(curseforge_file_sha1(file));
  // A file without a download URL gets an empty url, not a failure.
  const Artifact artifact{
      .filename = file.file_name,
      .url = file.download_url.value_or(""),
      .hashes = {{"sha1", sha1}},
      .size = file.file_length,
      .primary = true,
  };
  Version version{
      .id = curseforge_id(file.id),
      .project_id = curseforge_id(file.mod_id),
      .name = file.display_name,
      .version_number = file.display_name,
      .game_versions = file.game_versions,
      .files = {artifact},
      .version_type = version_type(file),
      .date_published = file.file_date,
      .downloads = file.download_count,
  };
  // Tags match exactly: "Forge" adds the loader "forge", while "fabric" in lower case adds none.
  // The tags also stay in game_versions.
  for (const auto& tag : file.game_versions) {
    const auto loader = std::ranges::find(loader_types, tag, &LoaderType::tag);
    if (loader != loader_types.end()) version.loaders.emplace_back(loader->name);
  }
  for (const auto& dependency : file.dependencies) {
    if (const auto converted = convert_curseforge_dependency(dependency)) version.dependencies.push_back(*converted);
  }
  return version;
}

Result<std::uint64_t> curseforge_class_id(std::string_view kind) {
  const auto found = std::ranges::find(project_classes, kind, &ProjectClass::kind);
  if (found == project_classes.end()) return fail("Unsupported project type");
  return found->id;
}

Result<std::string_view> curseforge_class_folder(const Mod& project) {
  for (const auto kind : content_kinds) {
    // A project without a class equals no number, so it ends in the failure below.
    const auto class_id = TRY(curseforge_class_id(json::word_of(kind)));
    if (project.class_id == class_id) return folder_name(kind);
  }
  return fail("Unsupported project type in pack: {}", project.name);
}

Result<std::uint64_t> curseforge_loader_type(std::string_view loader) {
  const auto found = std::ranges::find(loader_types, loader, &LoaderType::name);
  if (found == loader_types.end()) return fail("Unsupported CurseForge loader");
  return found->id;
}

}  // namespace velmor
