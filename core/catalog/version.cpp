/*
 * Maps the release types to JSON by field name and answers the questions asked of a release before
 * it is installed. The lookups return an empty view, false or null when nothing fits, while the
 * checks return a Result whose failure carries a readable message. primary_version_file builds on
 * primary_file and passes the chosen file through checks of its name, path, host and digest before
 * it hands out a copy. The CurseForge id functions turn a number into its prefixed text and back.
 */
#include "catalog/version.h"

#include <algorithm>

#include "catalog/portable_path.h"

namespace velmor {

template <>
constexpr auto json::fields<Artifact> = json::record("Artifact",  //
                                                     json::field<&Artifact::filename>("filename"),
                                                     json::field<&Artifact::url>("url"),
                                                     json::field<&Artifact::hashes>("hashes"),
                                                     json::field<&Artifact::size>("size"),
                                                     json::field<&Artifact::primary>("primary").defaulted());
VELMOR_JSON_RECORD(Artifact);

template <>
constexpr auto json::fields<Dependency> = json::record("Dependency",  //
                                                       json::field<&Dependency::project_id>("project_id"),
                                                       json::field<&Dependency::version_id>("version_id"),
                                                       json::field<&Dependency::dependency_type>("dependency_type"));
VELMOR_JSON_RECORD(Dependency);

template <>
constexpr auto json::fields<Version> = json::record(
    "Version",  //
    json::field<&Version::id>("id"), json::field<&Version::project_id>("project_id"),
    json::field<&Version::name>("name"), json::field<&Version::version_number>("version_number"),
    json::field<&Version::game_versions>("game_versions"), json::field<&Version::loaders>("loaders"),
    json::field<&Version::files>("files"), json::field<&Version::dependencies>("dependencies").defaulted(),
    json::field<&Version::version_type>("version_type").defaulted(),
    json::field<&Version::date_published>("date_published").defaulted(), json::field<&Version::downloads>("downloads"),
    json::field<&Version::environment>("environment").defaulted());
VELMOR_JSON_RECORD(Version);

// The view points into hashes, so it must not outlive this artifact or a change to that entry.
std::string_view Artifact::digest(const std::string& algorithm) const {
  const auto found = hashes.find(algorithm);
  return found == hashes.end() ? std::string_view() : found->second;
}

// An artifact without the digest yields an empty text, which would equal an empty argument, so an
// empty argument is refused first.
bool Artifact::has_sha512(std::string_view sha512) const {
  return !sha512.empty() && equals_ignoring_ascii_case(digest("sha512"), sha512);
}

bool Version::lists_game_version(std::string_view game_version) const {
  return std::ranges::count(game_versions, game_version) > 0;
}

bool Version::lists_loader(std::string_view loader) const { return std::ranges::count(loaders, loader) > 0; }

const Artifact* Version::primary_file() const {
  if (files.empty()) return nullptr;
  const auto marked = std::ranges::find_if(files, &Artifact::primary);
  return marked == files.end() ? &files.front() : &*marked;
}

void sort_newest_first(std::vector<Version>& versions) {
  // Texts compare from the left, so "2024-01-02" comes before "2023-12-31". An empty date sorts
  // last.
  std::ranges::stable_sort(versions, std::ranges::greater(), &Version::date_published);
}

Result<std::uint64_t> parse_curseforge_id(std::string_view id) {
  // "cf:+123", "cf:123" and "123" all give 123.
  const auto digits = without_prefix(without_prefix(id, curseforge_prefix), "+");
  // A text that is no number becomes 0 here, so the one test below refuses it together with a real
  // 0.
  const auto number = parse_integer<std::uint64_t>(digits).value_or(0);
  if (number == 0) return fail("Invalid CurseForge ID");
  return number;
}

std::string curseforge_id(std::uint64_t number) { return fmt::format("{}{}", curseforge_prefix, number); }

Result<std::string_view> modrinth_loader_name(const Loader& loader) {
  if (!loader.is_modded()) return fail("Select and save a mod loader before installing mods");
  return loader.name();
}

// Both names must match a listed one to the letter. An environment that is empty or has another
// value than the two below passes.
Result<> check_version_compatible(const Version& version, std::string_view game_version, std::string_view loader) {
  if (!version.lists_game_version(game_version) || !version.lists_loader(loader)) {
    return fail("{} is incompatible with Minecraft {} / {}", version.name, game_version, loader);
  }
  if (version.environment == "server_only" || version.environment == "dedicated_server_only") {
    return fail("{} is only available for dedicated servers", version.name);
  }
  return {};
}

Result<Artifact> primary_version_file(const Version& version, std::string_view extension) {
  // primary_file returns null only when there are no files, so this test must come before the
  // dereference.
  if (version.files.empty()) return fail("Version has no files");
  const auto& file = *version.primary_file();

  // The name must be a bare one without folders, and the extension is compared with its letter
  // case.
  if (file.filename.contains('/') || !file.filename.ends_with(extension)) {
    return fail("Version does not contain a primary {} file", extension);
  }
  TRY(check_portable_path(file.filename));
  TRY(check_pack_download_host(file.url));
  if (!file.hashes.contains("sha512")) return fail("Modrinth file is missing SHA-512");
  return file;
}

}  // namespace velmor
