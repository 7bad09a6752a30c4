/*
 * Checks a search and turns it into query parameters. search_parameters tests the project type,
 * the sorting and the page size, then build_facets checks the remaining filters and writes them as
 * one JSON text. The first filter that does not pass fails the search, so no partial query comes
 * out. The query text itself is passed on as given.
 */
#include "catalog/modrinth/search_query.h"

#include <algorithm>

#include "instances/validation.h"

namespace velmor::modrinth {
namespace {

constexpr std::uint64_t max_page_size = 100;
constexpr std::size_t max_loaders = 3;
constexpr std::size_t max_categories = 20;

/// A hit matches one facet of every group.
using FacetGroup = std::vector<std::string>;

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::ranges::count(words, word) > 0;
}

// Colons, quotes and spaces are shut out, so a name cannot change the meaning of the facet it is
// put into. The last hyphen is a plain character, not a range.
bool is_category_name(std::string_view name) {
  return !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-") == name.npos;
}

// The loaders share one group, so a hit needs to support just one of them. Modrinth files loaders
// under categories, hence the prefix.
Result<FacetGroup> loader_facets(const std::vector<std::string>& loaders) {
  if (loaders.size() > max_loaders) return fail("Too many loaders");
  FacetGroup group;
  for (const auto& loader : loaders) {
    if (!is_one_of(loader, {"fabric", "forge", "neoforge"})) return fail("Unsupported loader");
    group.push_back("categories:" + loader);
  }
  return group;
}

// Mods for 1.21.1 on fabric or forge in the category "magic" give
// [["project_type:mod"],["versions:1.21.1"],["categories:fabric","categories:forge"],["categories:magic"]].
Result<std::string> build_facets(std::string_view kind, const SearchOptions& options) {
  std::vector<FacetGroup> groups{{fmt::format("project_type:{}", kind)}};
  if (const auto game = options.game.value_or(""); !game.empty()) {
    TRY(validate_version_identifier(game));
    groups.push_back({"versions:" + game});
  }
  // For other kinds the loaders are ignored, and not checked either.
  if (is_filtered_by_loader(kind) && !options.loaders.empty()) {
    auto group = TRY(loader_facets(options.loaders));
    groups.push_back(std::move(group));
  }
  if (options.categories.size() > max_categories) return fail("Too many categories");
  // One group for each category, unlike the loaders, so a hit must be in all of them.
  for (const auto& category : options.categories) {
    if (!is_category_name(category)) return fail("Invalid category");
    groups.push_back({"categories:" + category});
  }
  return json::write(groups);
}

}  // namespace

Result<Parameters> search_parameters(std::string_view query, std::string_view kind, std::uint64_t offset,
                                     const SearchOptions& options) {
  if (!is_one_of(kind, {"mod", "modpack", "resourcepack", "shader", "datapack"})) {
    return fail("Unsupported project type");
  }
  if (!is_one_of(options.sort_order(), {"relevance", "downloads", "follows", "newest", "updated"})) {
    return fail("Invalid search sorting");
  }
  if (options.page_size() == 0 || options.page_size() > max_page_size) return fail("Invalid page size");
  const auto facets = TRY(build_facets(kind, options));
  return Parameters{
      {"query", std::string(query)},
      {"facets", facets},
      {"index", options.sort_order()},
      {"limit", std::to_string(options.page_size())},
      {"offset", std::to_string(offset)},
  };
}

}  // namespace velmor::modrinth
