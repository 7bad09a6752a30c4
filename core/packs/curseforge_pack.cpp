/*
 * Turns a CurseForge pack archive into files staged for an instance. Reading checks the manifest,
 * asks the client for the file and project records, and builds an index whose paths are also the
 * keys of `files_by_path`. Staging hands that index to `stage_pack` with callbacks that look each
 * planned file up by its path again, so the two must stay in step. A preview needs only the
 * manifest and the names of the optional files, whose ids are what a selection is later matched
 * by.
 */
#include "packs/curseforge_pack.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "catalog/curseforge/files.h"
#include "content/store/downloads.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "instances/validation.h"

namespace velmor {
namespace {

constexpr std::pair<std::string_view, std::string_view> required_endings[] = {
    {"mods", ".jar"}, {"resourcepacks", ".zip"}, {"shaderpacks", ".zip"}, {"datapacks", ".zip"}};

// A folder outside the table gives an empty ending, which every file name ends with.
std::string_view required_ending(std::string_view folder) {
  for (const auto& [known, ending] : required_endings) {
    if (known == folder) return ending;
  }
  return {};
}

// Puts the pack's name, game version and loader through the rules for instances. It runs before
// the client is asked for anything, so a pack that could not become an instance fails early.
Result<> check_as_instance(const curseforge_pack::Manifest& manifest, const PackGame& game) {
  auto instance = new_instance(manifest.name, Path("/"));
  instance.game_version = game.game_version;
  instance.loader = game.loader;
  return validate_instance(instance);
}

std::vector<curseforge_pack::Entry> selected_entries(const curseforge_pack::Manifest& manifest,
                                                     const OptionalFiles& selection) {
  std::vector<curseforge_pack::Entry> selected;
  for (const auto& entry : manifest.files) {
    // The selection knows a file by its id in decimal text, the same form that
    // `preview_curseforge_pack` gives out.
    if (entry.required || selection.takes(std::to_string(entry.file_id))) selected.push_back(entry);
  }
  return selected;
}

/// The planned files that only the website hands out, ordered by file name; those not yet in the store are taken out
/// of `planned` with every other file of their projects.
Result<ManualDeferral> defer_manual_downloads(const Path& data_directory, std::vector<PackFile>& planned,
                                              const std::map<std::string, curseforge::File>& files,
                                              const std::map<std::uint64_t, curseforge::Mod>& projects) {
  ManualDeferral deferral;
  // Holds projects, not files: one missing file holds back all planned files of its project.
  std::set<std::uint64_t> waiting;
  for (const auto& file : planned) {
    const auto& record = files.at(file.path);
    if (!needs_manual_download(record)) continue;
    TRY(validate_curseforge_file(record));
    const auto sha1 = TRY(curseforge_file_sha1(record));
    const bool present = TRY(find_object_by_sha1(data_directory, sha1, record.file_length)).has_value();
    auto item = TRY(build_manual_download(projects.at(record.mod_id), record, present));
    if (!present) waiting.insert(record.mod_id);
    // A file already in the store is listed too, marked as present, but stays in `planned`.
    deferral.requests.push_back({record, std::move(item)});
  }
  // Stable, so that files of the same name in different folders keep the order of the plan.
  std::ranges::stable_sort(
      deferral.requests, {}, [](const ManualFileRequest& request) { return request.curseforge_file.file_name; });
  const auto held = [&](const PackFile& file) { return waiting.contains(files.at(file.path).mod_id); };
  for (const auto& file : planned) {
    if (held(file)) deferral.deferred.push_back(file);
  }
  // Erased last, once the held files are copied and nothing can fail any more; an earlier failure
  // leaves `planned` as it was.
  std::erase_if(planned, held);
  return deferral;
}

}  // namespace

Result<ResolvedCurseForgePack> read_curseforge_pack(const CurseForgeClient& client, const Path& archive,
                                                    const OptionalFiles& selection) {
  auto [opened, manifest] = TRY(read_curseforge_manifest_from_file(archive));
  auto dependencies = TRY(validate_curseforge_manifest(manifest));
  const auto game = TRY(loader_from_pack_dependencies(dependencies));
  TRY(check_as_instance(manifest, game));

  const auto selected = selected_entries(manifest, selection);
  std::set<std::uint64_t> projects_seen;
  std::vector<std::uint64_t> file_ids;
  std::vector<std::uint64_t> project_ids;
  for (const auto& entry : selected) {
    // Entries that were not selected are already gone, so an optional file left out does not count
    // as a duplicate. Two selected files of one project fail even if their file ids differ.
    if (entry.project_id == 0 || entry.file_id == 0 || !projects_seen.insert(entry.project_id).second) {
      return fail("Pack contains invalid or duplicate project IDs");
    }
    file_ids.push_back(entry.file_id);
    project_ids.push_back(entry.project_id);
  }
  const auto files = TRY(client.fetch_curseforge_files(file_ids));
  auto projects = TRY(client.fetch_curseforge_mods(project_ids));

  ResolvedCurseForgePack resolved;
  // `dependencies` is moved away here, so `game` had to be read from it before.
  resolved.index = {1, "minecraft", manifest.version, manifest.name, {}, std::move(dependencies)};
  for (const auto& file : files) {
    TRY(validate_curseforge_file(file));
    const auto matches = [&](const curseforge_pack::Entry& entry) {
      return entry.file_id == file.id && entry.project_id == file.mod_id;
    };
    // The answer must match a pair the manifest asked for: file 10 listed under project 5 but
    // recorded under 6 is refused. This also makes sure that `mod_id` is one of the projects
    // requested, before it is looked up below.
    if (std::ranges::none_of(selected, matches)) return fail("Pack file/project mismatch");
    const auto folder = TRY(curseforge_class_folder(projects.at(file.mod_id)));
    // The length matters where no ending is required: "a.b" has three characters and is refused. A
    // name that ends in ".jar" or ".zip" has four at least.
    if (!file.file_name.ends_with(required_ending(folder)) || file.file_name.size() < 4) {
      return fail("Unsupported pack file: {}", in_quotes(file.file_name));
    }
    auto path = fmt::format("{}/{}", folder, file.file_name);
    // The map gets a copy of the path, as the index takes the original next. Two projects that
    // both bring "mods/a.jar" fail here, while "a.zip" may occur in two different folders.
    if (!resolved.files_by_path.emplace(path, file).second) return fail("Pack contains duplicate filenames");
    resolved.index.files.push_back({.path = std::move(path), .file_size = file.file_length});
  }

  // Exactly one slash ends the prefix: "overrides" and "overrides//" both become "overrides/",
  // which does not match a neighbour such as "overrides-old/".
  auto prefix = manifest.overrides;
  while (prefix.ends_with('/')) prefix.pop_back();
  resolved.overrides_prefix = prefix + "/";
  const auto ram = manifest.minecraft.recommended_ram;
  // A recommendation out of range is dropped and does not fail the pack: 256 is taken, 255 is not.
  if (ram && *ram >= 256 && *ram <= 262'144) resolved.recommended_memory_mb = ram;
  resolved.archive = std::move(opened);
  resolved.projects = std::move(projects);
  return resolved;
}

Result<std::vector<OptionalPackFile>> preview_curseforge_pack(const CurseForgeClient& client, const Path& archive) {
  const auto manifest = TRY(read_curseforge_manifest_from_file(archive)).record;
  TRY(validate_curseforge_manifest(manifest));
  std::vector<std::uint64_t> optional;
  for (const auto& entry : manifest.files) {
    if (!entry.required) optional.push_back(entry.file_id);
  }
  std::vector<OptionalPackFile> listed;
  // A pack without optional files is answered without a request.
  if (optional.empty()) return listed;
  for (const auto& file : TRY(client.fetch_curseforge_files(optional))) {
    listed.push_back({std::to_string(file.id), file.file_name});
  }
  return listed;
}

Result<StagedPack> stage_resolved_curseforge_pack(const CurseForgeClient& client, ContentDownloads& downloads,
                                                  const Path& data_directory, ResolvedCurseForgePack resolved,
                                                  PackInstallProgress& progress, const ManualDownloads& manual) {
  const auto game = TRY(loader_from_pack_dependencies(resolved.index.dependencies));
  const std::string loader_kind(game.loader.name());
  // The callbacks below hold references into `resolved`, which this function owns by value, so it
  // must not be moved from before `stage_pack` returns.
  const auto& files = resolved.files_by_path;
  const PlaceFile place = [&](const PlacementContext& context, const PackFile& file) -> Result<SharedFile> {
    const auto& record = files.at(file.path);
    const auto object =
        TRY(downloads
                .store_curseforge_file(
                    client, record, {.progress = pack_file_progress(progress, file), .stop = progress.stop_token()})
                .context("Installing {}", in_quotes(file.path)));
    std::optional<Version> release;
    if (file.path.starts_with("mods/")) {
      auto version = TRY(curseforge_file_to_version(record).context("Installing {}", in_quotes(file.path)));
      // The pack's own game version and loader replace those of the record. In a pack for 1.20.1,
      // a mod whose record names only 1.20 is noted as one for 1.20.1.
      version.game_versions = {game.game_version};
      version.loaders = {loader_kind};
      release = std::move(version);
    }
    auto entry = TRY(place_pack_object(context, file, object, std::move(release)));
    // Needs the placed entry, so it comes after placing; a failure here fails the file as well.
    TRY(record_mod_source_of_entry(data_directory, entry));
    return entry;
  };
  // The resolution has already left out the optional files that were not chosen.
  PackToStage pack{*resolved.archive, resolved.index, OptionalFiles{}, {resolved.overrides_prefix}, place};
  // Unless manual downloads are allowed, no deferral is set and every planned file goes to
  // `place`.
  if (manual.allowed) {
    pack.manual = [&](std::vector<PackFile>& planned) {
      return defer_manual_downloads(data_directory, planned, files, resolved.projects);
    };
    pack.download_folder = manual.folder;
  }
  auto staged = TRY(stage_pack(downloads, data_directory, pack, progress));
  staged.recommended_memory_mb = resolved.recommended_memory_mb;
  return staged;
}

}  // namespace velmor
