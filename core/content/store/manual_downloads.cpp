/*
 * Handles CurseForge files that offer no download address, which the player has to fetch in a
 * browser. It lists those still absent from the store, each with a link to its page, and later
 * imports the file that the player picked. The import goes by the catalogue's own SHA-1 and size,
 * the same pair that the listing looks up, so an imported file drops off the next list.
 */
#include "content/store/manual_downloads.h"

#include "catalog/curseforge/client.h"
#include "content/store/objects.h"
#include "net/hosts.h"

namespace velmor {

template <>
constexpr auto json::fields<ManualFile> = json::record("ManualFile", json::field<&ManualFile::id>("id"),
                                                       json::field<&ManualFile::filename>("filename"),
                                                       json::field<&ManualFile::name>("name"),
                                                       json::field<&ManualFile::url>("url"),
                                                       json::field<&ManualFile::icon>("icon"),
                                                       json::field<&ManualFile::verified>("verified"));
VELMOR_JSON_RECORD(ManualFile);

namespace {

/// The player's browser is sent there, so it must be a project's page and nothing else.
Result<std::string> project_page(const curseforge::Mod& project) {
  auto url = TRY(Url::parse(project.links.website_url));
  // Query and fragment are refused also because a path is appended to this text later, and would
  // otherwise end up inside them.
  if (url.scheme != "https" || url.host != hosts::curseforge_website || url.has_credentials || url.query ||
      url.fragment || !url.path.starts_with("/minecraft/")) {
    return fail("Invalid CurseForge website URL");
  }
  while (url.text.ends_with('/')) url.text.pop_back();
  return url.text;
}

}  // namespace

// An empty address counts as none. Code that dereferences `download_url` relies on this check.
bool needs_manual_download(const curseforge::File& file) { return !file.download_url || file.download_url->empty(); }

Result<ManualFile> build_manual_download(const curseforge::Mod& project, const curseforge::File& file, bool verified) {
  // The project is fetched apart from the file, so the two are matched before the name and page of
  // one are shown for the other.
  if (project.id != file.mod_id || project.game_id != curseforge::minecraft_game_id) {
    return fail("Unexpected CurseForge project");
  }
  const auto page = TRY(project_page(project));
  // The page has lost its trailing slashes, so a path ending in "/minecraft/mc-mods/example/" with
  // file 123 gives "/minecraft/mc-mods/example/download/123".
  return ManualFile{.id = curseforge_id(file.id),
                    .filename = file.file_name,
                    .name = project.name,
                    .url = fmt::format("{}/download/{}", page, file.id),
                    .icon = project.trusted_icon(),
                    .verified = verified};
}

Result<ManualFile> describe_manual_download(const CurseForgeClient& client, const curseforge::File& file,
                                            bool verified) {
  const auto project = TRY(client.fetch_curseforge_mod(file.mod_id));
  return build_manual_download(project, file, verified);
}

Result<std::vector<ManualFile>> collect_manual_downloads(const CurseForgeClient& client,
                                                         const std::vector<curseforge::File>& files,
                                                         const Path& data_directory) {
  std::vector<ManualFile> missing;
  for (const auto& file : files) {
    // Files that can be downloaded are validated too, so one bad record fails the whole list.
    TRY(validate_curseforge_file(file));
    if (!needs_manual_download(file)) continue;
    const auto sha1 = TRY(curseforge_file_sha1(file));
    // The store is asked before the project is fetched, which spares a request for files already
    // imported.
    if (TRY(find_object_by_sha1(data_directory, sha1, file.file_length))) continue;
    auto item = TRY(describe_manual_download(client, file, false));
    missing.push_back(std::move(item));
  }
  return missing;
}

Result<> import_manual_download(const CurseForgeClient& client, const Path& data_directory, std::string_view file_id,
                                const Path& picked) {
  // The record is fetched anew by its id, so the expected digest and size come from the catalogue
  // and not from the caller.
  const auto file = TRY(client.fetch_curseforge_file(file_id));
  TRY(validate_curseforge_file(file));
  const auto sha1 = TRY(curseforge_file_sha1(file));
  TRY(import_selected_curseforge_file(data_directory, picked, sha1, file.file_length));
  return {};
}

}  // namespace velmor
