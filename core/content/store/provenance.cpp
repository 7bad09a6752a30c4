/*
 * Decides whether a mod could be downloaded again, and keeps the answer as a small JSON record
 * filed under the mod's SHA-512. A source is built from a catalogue release or from a Modrinth
 * download address, and comes out as none when a part of it fails its check. Manifest entries pass
 * through mod_source_for_artifact to save_mod_source, which leaves an existing record alone.
 */
#include "content/store/provenance.h"

#include <algorithm>

#include "base/encoding.h"
#include "catalog/portable_path.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "instances/validation.h"
#include "net/hosts.h"

namespace velmor {

template <>
constexpr auto json::fields<ModrinthSource> = json::record("variant Source::Modrinth",
                                                           json::field<&ModrinthSource::project>("project"),
                                                           json::field<&ModrinthSource::version>("version"));

template <>
constexpr auto json::fields<CurseForgeSource> = json::record("variant Source::CurseForge",
                                                             json::field<&CurseForgeSource::project>("project"),
                                                             json::field<&CurseForgeSource::file>("file"),
                                                             json::field<&CurseForgeSource::sha1>("sha1"));

// The names go with the alternatives of ModSource by position, so both lists must keep the same
// order. A record then reads {"Modrinth":{…}} or {"CurseForge":{…}}.
template <>
constexpr auto json::keyed<ModSource> = std::array{"Modrinth", "CurseForge"};

namespace {

std::optional<ModSource> modrinth_source(std::string_view project, std::string_view version) {
  if (!validate_version_identifier(project) || !validate_version_identifier(version)) return std::nullopt;
  return ModrinthSource{std::string(project), std::string(version)};
}

// The address must be on a CurseForge download host, so a file with no address gets no source.
// Release "cf:2" of project "cf:1" gives project 1 and file 2.
std::optional<ModSource> curseforge_source(const Version& release, const Artifact& file) {
  const auto url = Url::parse(file.url);
  const auto project = parse_curseforge_id(release.project_id);
  const auto id = parse_curseforge_id(release.id);
  const auto sha1 = file.digest("sha1");
  if (!url || !is_curseforge_download_host(*url) || !project || !id || !is_hex(sha1, 40)) return std::nullopt;
  return CurseForgeSource{*project, *id, std::string(sha1)};
}

}  // namespace

Result<Path> mod_source_path(const Path& data_directory, std::string_view sha512) {
  return path_for_sha512(data_directory / mod_sources_folder, sha512);
}

Result<> save_mod_source(const Path& data_directory, std::string_view sha512, const ModSource& source,
                         Durability durability) {
  const auto path = TRY(mod_source_path(data_directory, sha512));
  // The first record wins, whatever it says: the existing file is not read or compared.
  if (os::is_file(path)) return {};
  return write_json_file(path, source, json::Style::compact, durability);
}

Result<std::optional<ModSource>> read_mod_source(const Path& data_directory, std::string_view sha512) {
  const auto path = TRY(mod_source_path(data_directory, sha512));
  return read_json_file<ModSource>(path);
}

std::optional<ModSource> mod_source_for_artifact(const Version& release, std::string_view file_name,
                                                 std::string_view sha512) {
  const auto file = std::ranges::find(release.files, file_name, &Artifact::filename);
  // The missing file is ruled out here, before the lines below use the iterator.
  if (!file_name.ends_with(".jar") || file == release.files.end()) return std::nullopt;
  // The SHA-512 plays no part for CurseForge. The record carries the SHA-1 instead, and a restore
  // compares that with what the catalogue reports.
  if (is_curseforge_id(release.id)) return curseforge_source(release, *file);
  return file->has_sha512(sha512) ? modrinth_source(release.project_id, release.id) : std::nullopt;
}

std::optional<ModSource> modrinth_source_from_url(std::string_view url) {
  const auto address = Url::parse(url);
  if (!address || address->scheme != "https" || address->host != hosts::modrinth_cdn) return std::nullopt;
  // "/data/<project>/versions/<version>/<name>.jar"
  const auto parts = split(without_prefix(address->path, "/"), '/');
  // "/data/P/versions/V/a.jar" splits into five parts, and a slash at the end would add a sixth.
  // The count is tested first because the other tests index into the parts.
  if (parts.size() != 5 || parts[0] != "data" || parts[2] != "versions" || !parts[4].ends_with(".jar")) {
    return std::nullopt;
  }
  // Both parts are still checked as identifiers, so a version with an escape in it, such as
  // "1%2B2", gives none.
  return modrinth_source(parts[1], parts[3]);
}

// False means that the entry has no usable source and is not a failure. True is also the answer
// when a record was there already.
Result<bool> record_mod_source_of_entry(const Path& data_directory, const SharedFile& entry) {
  const auto name = recorded_file_name(entry, ContentKind::mod);
  if (!name || name->contains('/') || !entry.version) return false;
  const auto source = mod_source_for_artifact(*entry.version, *name, entry.sha512);
  if (!source) return false;
  TRY(save_mod_source(data_directory, entry.sha512, *source));
  return true;
}

Result<> record_mod_sources_of_instance(const Path& data_directory, const Instance& instance) {
  const auto manifest = read_content_manifest(instance).value_or(ContentManifest());
  // Entries without a source are passed over, but the first record that cannot be written ends the
  // loop with its error.
  for (const auto& entry : manifest) TRY(record_mod_source_of_entry(data_directory, entry));
  return {};
}

}  // namespace velmor
