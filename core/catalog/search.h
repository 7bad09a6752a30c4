// What the page asks of a catalogue and gets back, in one shape for both. It is Modrinth's; CurseForge's answers are
// converted into it. The launcher passes these values on without acting on them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/json.h"

namespace velmor {

struct SearchOptions {
  std::optional<std::string> game;
  /// Any of these.
  std::vector<std::string> loaders;
  /// Names for Modrinth, ids for CurseForge.
  std::vector<std::string> categories;
  /// The sort order.
  std::optional<std::string> index;
  std::optional<std::uint64_t> limit;

  std::string sort_order() const { return index.value_or("relevance"); }
  std::uint64_t page_size() const { return limit.value_or(20); }
};

/// Whether projects of this type are made for a mod loader.
constexpr bool is_filtered_by_loader(std::string_view project_type) {
  return project_type == "mod" || project_type == "modpack";
}

struct Project {
  std::string project_id;
  std::string slug;
  // By these three the page recognises a project that both catalogues hold.
  std::optional<std::string> source_url;
  std::vector<std::string> project_links;
  std::vector<std::string> latest_hashes;
  std::string title;
  std::string description;
  std::string author;
  std::uint64_t downloads = 0;
  std::optional<std::string> icon_url;
  std::vector<std::string> categories;
  std::vector<std::string> display_categories;
  std::uint64_t follows = 0;
  std::string date_modified;
  std::string date_created;
  std::string client_side;
  std::string server_side;
};

struct Search {
  std::vector<Project> hits;
  std::uint64_t total_hits = 0;
  std::uint64_t offset = 0;
};

struct Category {
  std::optional<std::string> title;
  /// What a search takes among its categories.
  std::string name;
  std::string project_type;
  std::string header;
  std::string icon;
};

struct GalleryImage {
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> description;
  bool featured = false;
};

VELMOR_JSON_CODEC(SearchOptions);
VELMOR_JSON_CODEC(Project);
VELMOR_JSON_CODEC(Search);
VELMOR_JSON_CODEC(Category);
VELMOR_JSON_CODEC(GalleryImage);

}  // namespace velmor
