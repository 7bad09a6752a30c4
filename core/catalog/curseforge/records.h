// The answers of the CurseForge API, as far as the launcher reads them. Reading checks only the types; the operations
// judge the values.
#pragma once

#include "catalog/search.h"

namespace velmor {
namespace curseforge {

inline constexpr std::uint64_t minecraft_game_id = 432;

template <class Payload>
struct Envelope {
  Payload data;
};

struct Pagination {
  std::uint64_t index = 0;
  std::uint64_t total_count = 0;
};

template <class Item>
struct Page {
  std::vector<Item> data;
  Pagination pagination;
};

struct Hash {
  std::string value;
  std::uint8_t algo = 0;

  bool is_sha1() const { return algo == 1; }
};

struct FileDependency {
  std::uint64_t mod_id = 0;
  std::uint8_t relation_type = 0;
};

struct File {
  std::uint64_t id = 0;
  std::uint64_t mod_id = 0;
  std::uint64_t game_id = 0;
  std::string display_name;
  std::string file_name;
  std::uint64_t file_length = 0;
  std::optional<std::uint64_t> download_count;
  /// None when the author allows downloads only from the website.
  std::optional<std::string> download_url;
  std::vector<Hash> hashes;
  /// Mixed with loader names and other tags.
  std::vector<std::string> game_versions;
  std::uint8_t release_type = 0;
  std::string file_date;
  std::vector<FileDependency> dependencies;
  bool is_available = false;
  std::uint8_t file_status = 0;
  bool is_server_pack = false;
};

/// One of a project's latest files.
struct DiscoveryFile {
  std::uint64_t mod_id = 0;
  bool is_server_pack = false;
  std::vector<Hash> hashes;
};

/// A category, or a class: the type of a project.
struct Tag {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::uint64_t> class_id;
  bool is_class = false;
};

struct Author {
  std::string name;
  std::optional<std::string> url;
  std::optional<std::string> avatar_url;
};

struct Links {
  std::string website_url;
  std::optional<std::string> source_url;
  std::optional<std::string> wiki_url;
  std::optional<std::string> issues_url;
};

struct Logo {
  std::string url;
};

/// A project of any class.
struct Mod {
  std::uint64_t id = 0;
  std::uint64_t game_id = 0;
  std::optional<std::uint64_t> class_id;
  std::string name;
  std::string summary;
  std::string slug;
  std::vector<DiscoveryFile> latest_files;
  std::vector<Author> authors;
  std::optional<Logo> logo;
  std::vector<Tag> categories;
  double download_count = 0;
  std::string date_modified;
  std::string date_released;
  Links links;

  /// None for a logo that is not on a catalogue's own host.
  std::optional<std::string> trusted_icon() const;
};

/// What a project's page shows beyond its search hit.
struct ProjectMetadata {
  std::uint64_t id = 0;
  std::uint64_t game_id = 0;
  std::vector<GalleryImage> screenshots;
  std::vector<Author> authors;
  Links links;
};

/// A row of the website's file list, which the page reads for its download counts.
struct PublicFileStats {
  std::uint64_t id = 0;
  std::uint64_t project_id = 0;
  std::uint64_t total_downloads = 0;
  std::string date_created;
};

}  // namespace curseforge

VELMOR_JSON_CODEC(curseforge::Pagination);
VELMOR_JSON_CODEC(curseforge::File);
VELMOR_JSON_CODEC(curseforge::Tag);
VELMOR_JSON_CODEC(curseforge::Mod);
VELMOR_JSON_CODEC(curseforge::ProjectMetadata);
VELMOR_JSON_CODEC(curseforge::PublicFileStats);

template <class Payload>
inline constexpr auto json::fields<curseforge::Envelope<Payload>> =
    json::record("Envelope", json::field<&curseforge::Envelope<Payload>::data>("data"));

template <class Item>
inline constexpr auto json::fields<curseforge::Page<Item>> =
    json::record("Page", json::field<&curseforge::Page<Item>::data>("data"),
                 json::field<&curseforge::Page<Item>::pagination>("pagination"));

}  // namespace velmor
