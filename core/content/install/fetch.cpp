/*
 * Brings the file of each planned release into the store and returns it with its SHA-512. The
 * CurseForge records for the whole plan are requested first, in one call; then the releases are
 * fetched in parallel, each by the function for its catalogue. Modrinth announces the SHA-512 that
 * the download is held to, while for CurseForge it is read from the name of the stored object.
 */
#include "content/install/fetch.h"

#include <algorithm>

#include "base/workers.h"
#include "catalog/curseforge/client.h"
#include "catalog/modrinth/client.h"
#include "content/store/objects.h"

namespace velmor {
namespace {

Failure wrong_content_type() { return fail("Dependency has a different content type; install it separately"); }

Result<InstallFile> fetch_from_modrinth(ContentDownloads& downloads, const ModrinthClient& client, Version release,
                                        ContentKind kind) {
  const auto extension = content_extension(kind);
  if (kind != ContentKind::mod) {
    // Modrinth files data packs under mods, and tells them apart only by their loader.
    if (kind != ContentKind::datapack || !release.lists_loader("datapack")) {
      // A pack may depend on something of another kind, such as a mod, which must not end up in
      // this kind's folder.
      const auto project_kind = TRY(client.fetch_modrinth_project_type(release.project_id));
      if (project_kind != kind) return wrong_content_type();
    }
    // Leaves only files of the wanted form, both for the choice of the primary file and in the
    // release that is returned.
    std::erase_if(release.files, [&](const Artifact& file) { return !file.filename.ends_with(extension); });
  }
  const auto file = TRY(primary_version_file(release, extension));
  const auto sha512 = to_ascii_lower(file.digest("sha512"));
  const auto object = TRY(downloads.fetch_verified_object({.urls = {file.url}, .sha512 = sha512, .size = file.size}));
  return InstallFile{std::move(release), file.filename, sha512, object};
}

/// The plan may be minutes old.
bool is_as_planned(const curseforge::File& file, const Version& release) {
  if (release.files.empty() || release.project_id != curseforge_id(file.mod_id)) return false;
  const auto& planned = release.files.front();
  // Size and SHA-1 must both agree. A record without a SHA-1 is compared as an empty one, so it
  // cannot match a planned digest.
  return planned.size == file.file_length &&
         equals_ignoring_ascii_case(planned.digest("sha1"), curseforge_file_sha1(file).value_or(""));
}

Result<> check_curseforge_kind(const CurseForgeClient& client, const curseforge::File& file, ContentKind kind) {
  if (kind != ContentKind::mod) {
    // The project's class tells a resource pack from a shader pack, which the .zip extension
    // cannot. For a mod the extension alone decides.
    const auto projects = TRY(client.fetch_curseforge_mods({file.mod_id}));
    const auto folder = TRY(curseforge_class_folder(projects.at(file.mod_id)));
    if (folder != folder_name(kind)) return wrong_content_type();
  }
  if (file.file_name.ends_with(content_extension(kind))) return {};
  return kind == ContentKind::mod ? fail("CurseForge mod is not a JAR") : fail("Selected content is not a ZIP pack");
}

Result<InstallFile> fetch_from_curseforge(ContentDownloads& downloads, const CurseForgeClient& client,
                                          const curseforge::File& file, Version release, ContentKind kind) {
  TRY(check_curseforge_kind(client, file, kind));
  if (!is_as_planned(file, release)) {
    return fail("CurseForge file metadata changed during resolution; retry the installation");
  }
  const auto object = TRY(downloads.store_curseforge_file(client, file));
  const auto sha512 = TRY(shared_object_name(object));
  // `front` is valid here because is_as_planned has refused a release without files.
  release.files.front().hashes["sha512"] = sha512;
  auto filename = release.files.front().filename;
  return InstallFile{std::move(release), std::move(filename), sha512, object};
}

}  // namespace

Result<std::vector<curseforge::File>> fetch_planned_curseforge_files(const CurseForgeClient& client,
                                                                     const std::vector<Version>& plan) {
  std::vector<std::uint64_t> ids;
  for (const auto& release : plan) {
    if (!is_curseforge_id(release.id)) continue;
    const auto id = TRY(parse_curseforge_id(release.id));
    ids.push_back(id);
  }
  auto files = TRY(client.fetch_curseforge_files(ids));
  // Sorts by position in `ids`, as iterators of one vector compare by place. With ids {7, 3} and
  // an answer of 3, 7, file 7 is found at place 0 and comes first.
  std::ranges::sort(files, {}, [&](const curseforge::File& file) { return std::ranges::find(ids, file.id); });
  return files;
}

Result<std::vector<InstallFile>> fetch_install_files(ContentDownloads& downloads, const NetClient& net,
                                                     const std::vector<Version>& plan, ContentKind kind) {
  const ModrinthClient modrinth(net);
  std::optional<CurseForgeClient> curseforge;
  std::vector<curseforge::File> records;
  // The client is made only when the plan needs it, so a plan of Modrinth releases alone cannot
  // fail for want of one.
  if (std::ranges::any_of(plan, is_curseforge_id, &Version::id)) {
    curseforge = TRY(new_curseforge_client(net));
    records = TRY(fetch_planned_curseforge_files(*curseforge, plan));
  }

  const auto fetch = [&](const Version& release) -> Result<InstallFile> {
    if (!is_curseforge_id(release.id)) return fetch_from_modrinth(downloads, modrinth, release, kind);
    const auto id = TRY(parse_curseforge_id(release.id));
    const auto record = std::ranges::find(records, id, &curseforge::File::id);
    // The answer may hold fewer files than were asked for; this fails only the release concerned.
    if (record == records.end()) return fail("CurseForge did not return all requested files");
    return fetch_from_curseforge(downloads, *curseforge, *record, release, kind);
  };
  return map_parallel(
      {download_slots, OnFailure::keep_going}, plan, [&](const Version& release) -> Result<InstallFile> {
        auto file = TRY(fetch(release));
        // A matching digest proves only that these are the announced bytes, not that they form a
        // pack of this kind.
        if (kind != ContentKind::mod) TRY(validate_content_archive(kind, file.object));
        return file;
      });
}

}  // namespace velmor
