/*
 * Turns a pack source into a staged pack, or lists a pack's files without staging it. The online
 * sources first fetch their archive, then pass it to the same readers that serve local archives,
 * and last fill in the provider, ids and icon, which a local archive does not get here. Staging
 * shares one progress, and a pause found between steps ends it with the failure from paused().
 * Previews take no progress, so a pause does not reach them.
 */
#include "packs/sources.h"

#include "catalog/modrinth/client.h"
#include "content/store/downloads.h"
#include "content/store/manual_downloads.h"

namespace velmor {

using json::field;

// A preview fills one of the two at most: missing when the archive itself must be fetched by hand,
// files otherwise.
template <>
constexpr auto json::fields<PackPreview> = json::record("PackPreview",  //
                                                        field<&PackPreview::files>("files"),
                                                        field<&PackPreview::missing>("missing"));
VELMOR_JSON_RECORD(PackPreview);

namespace {

// Compares letter case exactly and wants at least one character before the dot: ".zip" has 4
// characters, not more than 3 + 1, and fails, while "a.zip" has 5 and passes. The size test comes
// first because the index below would wrap around on a shorter path.
bool has_extension(const Path& path, std::string_view extension) {
  const auto& native = path.native();
  return native.size() > extension.size() + 1 && native.ends_with(extension) &&
         native[native.size() - extension.size() - 1] == '.';
}

// Serves both a local .zip and a downloaded one, with the client that the caller already made.
Result<StagedPack> stage_curseforge_archive(const PackServices& services, const PackStaging& run,
                                            const CurseForgeClient& client, const Path& archive) {
  if (run.progress.is_pause_requested()) return paused();
  run.progress.set_stage(PackPhase::resolving, "Resolving pack files");
  auto resolved = TRY(read_curseforge_pack(client, archive, run.selection));
  return stage_resolved_curseforge_pack(
      client, services.downloads, services.data_directory, std::move(resolved), run.progress, run.manual);
}

// The extension alone picks the reader. A CurseForge client is made only for a .zip, so a failure
// to make one cannot stop an .mrpack.
Result<StagedPack> stage_local_archive(const PackServices& services, const PackStaging& run, const Path& archive) {
  if (run.progress.is_pause_requested()) return paused();
  run.progress.set_stage(PackPhase::resolving, "Reading pack manifest");
  if (has_extension(archive, "mrpack")) {
    return install_modrinth_pack_files(
        services.downloads, services.data_directory, archive, run.selection, run.progress);
  }
  if (has_extension(archive, "zip")) {
    const auto client = TRY(new_curseforge_client(services.net, services.closing));
    return stage_curseforge_archive(services, run, client, archive);
  }
  return fail("Choose a .mrpack or CurseForge .zip archive");
}

Result<StagedPack> stage_curseforge_file(const PackServices& services, const PackStaging& run, const std::string& id) {
  const auto client = TRY(new_curseforge_client(services.net, services.closing));
  const auto file = TRY(client.fetch_curseforge_file(id));
  if (!file.file_name.ends_with(".zip")) return fail("CurseForge modpack is not a ZIP archive");
  if (run.progress.is_pause_requested()) return paused();
  // The number of files is not known until the archive's manifest can be read, so only the bytes
  // get a total.
  run.progress.begin_transfer("Fetching pack archive", std::nullopt, file.file_length);
  // Reports first and checks for a pause second, so the last bytes received are still counted. The
  // lambda holds run by reference and must not outlive this call.
  const ByteProgress progress = [&run](std::uint64_t received) -> Result<> {
    run.progress.report_file_bytes("", received);
    if (run.progress.is_pause_requested()) return paused();
    return {};
  };
  // The wait comes before the download, so that an archive the player has to fetch by hand can be
  // there when the store is asked for it.
  if (run.manual.allowed) {
    auto requests = TRY(manual_files_for_curseforge_file(services.data_directory, file, client));
    TRY(wait_for_manual_downloads(std::move(requests), services.data_directory, run.manual.folder, run.progress));
  }
  const auto archive = TRY(services.downloads.store_curseforge_file(
      client, file, {.progress = progress, .stop = run.progress.stop_token()}));
  // Reached only once the archive is stored, so a failed or paused download adds nothing here.
  run.progress.add_bytes(file.file_length);
  auto staged = TRY(stage_curseforge_archive(services, run, client, archive));
  if (run.progress.is_pause_requested()) return paused();
  run.progress.set_stage(PackPhase::finalizing, "Finalizing instance");
  // Set after staging, because the profile comes out of the archive's reader and that reader is
  // not told the project or file id.
  if (auto& pack = staged.profile.pack) {
    pack->project_id = std::to_string(file.mod_id);
    pack->release_id = std::to_string(file.id);
    pack->provider = "curseforge";
    // A version set during staging wins, and the file's display name only fills a gap.
    if (!pack->version) pack->version = file.display_name;
  }
  // A failed icon request leaves the icon empty instead of failing an install whose files are
  // already staged.
  staged.profile.icon_url = client.fetch_curseforge_project_icon(std::to_string(file.mod_id)).value_or(std::nullopt);
  return staged;
}

Result<StagedPack> stage_modrinth_version(const PackServices& services, const PackStaging& run, const std::string& id) {
  const ModrinthClient client(services.net, services.closing);
  const auto version = TRY(client.fetch_version(id));
  const auto file = TRY(primary_version_file(version, ".mrpack"));
  if (run.progress.is_pause_requested()) return paused();
  run.progress.begin_transfer("Fetching pack archive", std::nullopt, file.size);
  // With the progress passed along, this fetch can report to it, unlike the one for a preview.
  const auto archive = TRY(fetch_pack_archive(services.downloads, file, &run.progress));
  run.progress.add_bytes(file.size);
  if (run.progress.is_pause_requested()) return paused();
  run.progress.set_stage(PackPhase::resolving, "Reading pack manifest");
  auto staged = TRY(
      install_modrinth_pack_files(services.downloads, services.data_directory, archive, run.selection, run.progress));
  if (run.progress.is_pause_requested()) return paused();
  run.progress.set_stage(PackPhase::finalizing, "Finalizing instance");
  if (auto& pack = staged.profile.pack) {
    pack->project_id = version.project_id;
    pack->release_id = version.id;
    pack->provider = "modrinth";
    // Replaces a version set during staging, where the CurseForge path would keep it.
    pack->version = version.version_number;
  }
  staged.profile.icon_url = client.fetch_modrinth_project_icon(version.project_id).value_or(std::nullopt);
  return staged;
}

}  // namespace

Result<StagedPack> stage_pack_source(const PackServices& services, const PackStaging& run, const PackSource& source) {
  switch (source.kind) {
    case PackSource::modrinth: return stage_modrinth_version(services, run, source.value);
    case PackSource::curseforge: return stage_curseforge_file(services, run, source.value);
    case PackSource::local: return stage_local_archive(services, run, Path(source.value));
  }
  // Reached only if kind holds a value outside the three cases above.
  return fail("Unknown pack source");
}

Result<PackPreview> preview_pack_files(const PackServices& services, const std::optional<std::string>& version,
                                       const std::optional<Path>& archive, bool curseforge) {
  const auto refusal = "Choose a pack version or a .mrpack or CurseForge .zip archive";
  // Equal means both given or neither, and both are refused: exactly one must be set. Past the
  // archive branch, version therefore has a value and can be dereferenced.
  if (version.has_value() == archive.has_value()) return fail("{}", refusal);
  if (archive) {
    if (has_extension(*archive, "mrpack")) return PackPreview{TRY(inspect_modrinth_pack(*archive)), {}};
    if (has_extension(*archive, "zip")) {
      const auto client = TRY(new_curseforge_client(services.net, services.closing));
      return PackPreview{TRY(preview_curseforge_pack(client, *archive)), {}};
    }
    return fail("{}", refusal);
  }
  // The flag counts only for a version. For an archive, the extension has already decided.
  if (curseforge) {
    const auto client = TRY(new_curseforge_client(services.net, services.closing));
    const auto file = TRY(client.fetch_curseforge_file(*version));
    auto missing = TRY(collect_manual_downloads(client, {file}, services.data_directory));
    // Returns before the download, since an archive that must be fetched by hand cannot be read
    // yet.
    if (!missing.empty()) return PackPreview{{}, std::move(missing)};
    const auto stored = TRY(services.downloads.store_curseforge_file(client, file));
    return PackPreview{TRY(preview_curseforge_pack(client, stored)), {}};
  }
  const ModrinthClient client(services.net, services.closing);
  const auto release = TRY(client.fetch_version(*version));
  const auto file = TRY(primary_version_file(release, ".mrpack"));
  // The preview stores the whole archive, because the list of files is read from inside it.
  const auto stored = TRY(fetch_pack_archive(services.downloads, file));
  return PackPreview{TRY(inspect_modrinth_pack(stored)), {}};
}

}  // namespace velmor
