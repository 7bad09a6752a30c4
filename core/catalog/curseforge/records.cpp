/*
 * Binds the JSON keys of CurseForge's answers to the members of the record structs, and decides
 * which logo may serve as an icon. Records that occur inside others are described before the ones
 * that hold them, since a template specialization must be declared before its first use. Values
 * are taken as they come: files.cpp and search.cpp judge them later.
 */
#include "catalog/curseforge/records.h"

#include "net/url.h"

namespace velmor {

using namespace curseforge;

// The index becomes the offset of a search, and the total is capped there before the page sees it.
template <>
constexpr auto json::fields<Pagination> = json::record("Pagination",  //
                                                       json::field<&Pagination::index>("index"),
                                                       json::field<&Pagination::total_count>("totalCount"));
// Pairs with the VELMOR_JSON_CODEC line for the same type in the header. Records such as Hash and
// Author, which occur here only as parts of others, have neither line.
VELMOR_JSON_RECORD(Pagination);

// The algo number tells the digests apart, and 1 means SHA-1. The value is plain text until
// validate_curseforge_file checks its length and digits.
template <>
constexpr auto json::fields<Hash> = json::record("Hash",  //
                                                 json::field<&Hash::value>("value"), json::field<&Hash::algo>("algo"));

// The relation stays a raw number here. Only 3 and 5 gain a meaning, when the file is converted to
// a Version.
template <>
constexpr auto json::fields<FileDependency> = json::record("FileDependency",  //
                                                           json::field<&FileDependency::mod_id>("modId"),
                                                           json::field<&FileDependency::relation_type>("relationType"));

// With file_status left at its default 0 the file does not count as retired, so it then passes
// validation only if is_available is true.
template <>
constexpr auto json::fields<File> = json::record(
    "File",  //
    json::field<&File::id>("id"), json::field<&File::mod_id>("modId"), json::field<&File::game_id>("gameId"),
    json::field<&File::display_name>("displayName"), json::field<&File::file_name>("fileName"),
    json::field<&File::file_length>("fileLength"), json::field<&File::download_count>("downloadCount"),
    json::field<&File::download_url>("downloadUrl"), json::field<&File::hashes>("hashes"),
    json::field<&File::game_versions>("gameVersions"), json::field<&File::release_type>("releaseType"),
    json::field<&File::file_date>("fileDate"), json::field<&File::dependencies>("dependencies"),
    json::field<&File::is_available>("isAvailable"), json::field<&File::file_status>("fileStatus").defaulted(),
    json::field<&File::is_server_pack>("isServerPack").defaulted());
VELMOR_JSON_RECORD(File);

// Just the keys that latest_hashes needs: the owner, the server pack flag and the digests. There
// is no name or URL, so a DiscoveryFile can't stand in for a File where one is validated or
// downloaded.
template <>
constexpr auto json::fields<DiscoveryFile> =
    json::record("DiscoveryFile",  //
                 json::field<&DiscoveryFile::mod_id>("modId"),
                 json::field<&DiscoveryFile::is_server_pack>("isServerPack").defaulted(),
                 json::field<&DiscoveryFile::hashes>("hashes"));

// Serves categories and classes alike, and is_class tells them apart. With the default false a tag
// counts as a category.
template <>
constexpr auto json::fields<Tag> = json::record("Tag",  //
                                                json::field<&Tag::id>("id"), json::field<&Tag::name>("name"),
                                                json::field<&Tag::class_id>("classId"),
                                                json::field<&Tag::is_class>("isClass").defaulted());
VELMOR_JSON_RECORD(Tag);

// A search hit uses the name alone.
template <>
constexpr auto json::fields<Author> = json::record("Author",  //
                                                   json::field<&Author::name>("name"), json::field<&Author::url>("url"),
                                                   json::field<&Author::avatar_url>("avatarUrl"));

// Only the website link is a plain string. The other three are optional, and all_links skips those
// that are absent.
template <>
constexpr auto json::fields<Links> = json::record("Links",  //
                                                  json::field<&Links::website_url>("websiteUrl"),
                                                  json::field<&Links::source_url>("sourceUrl"),
                                                  json::field<&Links::wiki_url>("wikiUrl"),
                                                  json::field<&Links::issues_url>("issuesUrl"));

// Mod holds the logo as an optional, so a project without one differs from a project whose logo
// has an empty URL.
template <>
constexpr auto json::fields<Logo> = json::record("Logo", json::field<&Logo::url>("url"));

// The download count is read as a double and becomes a whole number only in whole_count. An empty
// latest_files is valid and gives a hit without hashes.
template <>
constexpr auto json::fields<Mod> = json::record(
    "Mod",  //
    json::field<&Mod::id>("id"), json::field<&Mod::game_id>("gameId"), json::field<&Mod::class_id>("classId"),
    json::field<&Mod::name>("name"), json::field<&Mod::summary>("summary"), json::field<&Mod::slug>("slug").defaulted(),
    json::field<&Mod::latest_files>("latestFiles").defaulted(), json::field<&Mod::authors>("authors"),
    json::field<&Mod::logo>("logo"), json::field<&Mod::categories>("categories"),
    json::field<&Mod::download_count>("downloadCount"), json::field<&Mod::date_modified>("dateModified"),
    json::field<&Mod::date_released>("dateReleased").defaulted(), json::field<&Mod::links>("links"));
VELMOR_JSON_RECORD(Mod);

// Reads the ids, authors and links under the same keys as Mod, but takes screenshots in place of
// the counts, dates and categories of a search hit.
template <>
constexpr auto json::fields<ProjectMetadata> = json::record("ProjectMetadata",  //
                                                            json::field<&ProjectMetadata::id>("id"),
                                                            json::field<&ProjectMetadata::game_id>("gameId"),
                                                            json::field<&ProjectMetadata::screenshots>("screenshots"),
                                                            json::field<&ProjectMetadata::authors>("authors"),
                                                            json::field<&ProjectMetadata::links>("links"));
VELMOR_JSON_RECORD(ProjectMetadata);

// The owner's key is projectId here, where File has modId. The downloads are a whole number,
// unlike those of Mod.
template <>
constexpr auto json::fields<PublicFileStats> =
    json::record("PublicFileStats",  //
                 json::field<&PublicFileStats::id>("id"), json::field<&PublicFileStats::project_id>("projectId"),
                 json::field<&PublicFileStats::total_downloads>("totalDownloads"),
                 json::field<&PublicFileStats::date_created>("dateCreated"));
VELMOR_JSON_RECORD(PublicFileStats);

// None has two causes: there is no logo, or its host is not allowed. The logo is tested first,
// since reading the URL of an empty optional is undefined.
std::optional<std::string> Mod::trusted_icon() const {
  return logo && is_allowed_download_host(logo->url) ? std::optional(logo->url) : std::nullopt;
}

}  // namespace velmor
