/*
 * Builds the query parameters of a CurseForge search and turns the answer into the launcher's
 * Search. All options are checked and translated to CurseForge's numbers before any parameter is
 * written, so a bad one fails the search without a request. On the way back, projects of another
 * game or class are dropped and the rest become hits.
 */
#include "catalog/curseforge/search.h"

#include <algorithm>

#include "catalog/curseforge/files.h"
#include "instances/validation.h"

namespace velmor::curseforge {
namespace {

// The message in search_parameters repeats this number as text, so change both together.
constexpr std::size_t max_categories = 10;

// The numbers are CurseForge's sort fields, as text for the query. The words must match exactly.
Result<std::string> sort_field(std::string_view order) {
  if (order == "relevance") return "2";
  if (order == "updated") return "3";
  if (order == "downloads") return "6";
  if (order == "newest") return "11";
  return fail("Unsupported CurseForge sorting");
}

/// The number for each text, as a JSON array.
Result<std::string> number_list(const std::vector<std::string>& texts,
                                Result<std::uint64_t> (*number_of)(std::string_view)) {
  // The first text without a number fails the whole list. The loaders "forge" and "neoforge" give
  // an array of 1 and 6.
  std::vector<std::uint64_t> numbers;
  for (const auto& text : texts) {
    const auto number = TRY(number_of(text));
    numbers.push_back(number);
  }
  return json::write(numbers);
}

// Casting a double that is out of range is undefined, so the bounds come first. 0x1p64 is 2^64,
// one above the largest result. 12.9 gives 12, and a negative count or NaN gives 0.
std::uint64_t whole_count(double count) {
  if (count >= 0x1p64) return std::numeric_limits<std::uint64_t>::max();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

std::vector<std::string> names_of(const auto& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.name);
  return names;
}

// The website comes first and is added even when empty.
std::vector<std::string> all_links(const Links& links) {
  std::vector all{links.website_url};
  for (const auto& link : {links.wiki_url, links.issues_url, links.source_url}) {
    if (link) all.push_back(*link);
  }
  return all;
}

std::vector<std::string> latest_hashes(const Mod& project) {
  std::vector<std::string> hashes;
  for (const auto& file : project.latest_files) {
    // Files of other projects and server packs don't count as the project's latest. A file with
    // several SHA-1 entries adds them all.
    if (file.mod_id != project.id || file.is_server_pack) continue;
    for (const auto& hash : file.hashes) {
      if (hash.is_sha1()) hashes.push_back(hash.value);
    }
  }
  return hashes;
}

Project to_hit(const Mod& project) {
  return {
      .project_id = curseforge_id(project.id),
      .slug = project.slug,
      .source_url = project.links.source_url,
      .project_links = all_links(project.links),
      .latest_hashes = latest_hashes(project),
      .title = project.name,
      .description = project.summary,
      .author = join(names_of(project.authors), ", "),
      .downloads = whole_count(project.download_count),
      .icon_url = project.logo ? std::optional(project.logo->url) : std::nullopt,
      .categories = names_of(project.categories),
      .date_modified = project.date_modified,
      .date_created = project.date_released,
  };
}

}  // namespace

Result<Parameters> search_parameters(std::string_view query, std::string_view kind, std::uint64_t offset,
                                     const SearchOptions& options) {
  const auto size = options.page_size();
  // The size is checked first, so the subtraction can't wrap below zero. With 50 to a page, offset
  // 9950 passes and 9951 fails.
  if (size == 0 || size > max_page_size || offset > max_results - size) {
    return fail("CurseForge page is outside its supported range");
  }
  if (options.categories.size() > max_categories) return fail("CurseForge supports up to 10 category filters");
  const auto categories = TRY(number_list(options.categories, parse_curseforge_id));
  // Loaders are translated even for kinds that ignore them, so an unknown loader fails those
  // searches too.
  const auto loaders = TRY(number_list(options.loaders, curseforge_loader_type));
  const auto sort = TRY(sort_field(options.sort_order()));
  const auto class_id = TRY(curseforge_class_id(kind));

  Parameters parameters{
      {"gameId", std::to_string(minecraft_game_id)},
      {"classId", std::to_string(class_id)},
      {"searchFilter", std::string(query)},
      {"sortField", sort},
      {"sortOrder", "desc"},
      {"index", std::to_string(offset)},
      {"pageSize", std::to_string(size)},
  };
  if (is_filtered_by_loader(kind) && !options.loaders.empty()) parameters.emplace_back("modLoaderTypes", loaders);
  if (!options.categories.empty()) parameters.emplace_back("categoryIds", categories);
  // An absent game and an empty one both mean no filter.
  if (const auto game = options.game.value_or(""); !game.empty()) {
    TRY(validate_version_identifier(game));
    parameters.emplace_back("gameVersion", game);
  }
  return parameters;
}

Search to_search(const Page<Mod>& page, std::uint64_t class_id) {
  // The cap keeps the page from offering positions that search_parameters would refuse: 25,000
  // hits are shown as 10,000.
  Search search{.total_hits = std::min(page.pagination.total_count, max_results), .offset = page.pagination.index};
  for (const auto& project : page.data) {
    // A project without a class is dropped as well. The total is not lowered, so a page may hold
    // fewer hits than its size suggests.
    if (project.game_id == minecraft_game_id && project.class_id == class_id) search.hits.push_back(to_hit(project));
  }
  return search;
}

}  // namespace velmor::curseforge
