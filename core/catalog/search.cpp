/*
 * Describes how the search options, projects, results, categories and gallery images are read from
 * JSON and written back. Each record has a table that ties a key to a member and says what happens
 * when the key is missing or the value is empty. The order of a table is the order of the written
 * keys, and a record given as an array is read by position, so moving an entry changes both. A
 * member without an entry is neither read nor written.
 */
#include "catalog/search.h"

namespace velmor {
namespace {

// Leaves a key out of the written record when its container or text is empty. Reading then has to
// accept the missing key, hence the default as well. The lambda captures nothing, since owner and
// member are template arguments, and it must be given a pointer to an `Owner`.
template <class Owner, auto member>
constexpr auto omitted_when_empty(json::Member<Owner, member> field) {
  field.is_omitted = [](const void* record) { return (static_cast<const Owner*>(record)->*member).empty(); };
  return field.defaulted();
}

}  // namespace

// With a default on each key, an empty object is a valid set of options.
template <>
constexpr auto json::fields<SearchOptions> = json::record(
    "SearchOptions",  //
    json::field<&SearchOptions::game>("game").defaulted(), json::field<&SearchOptions::loaders>("loaders").defaulted(),
    json::field<&SearchOptions::categories>("categories").defaulted(),
    json::field<&SearchOptions::index>("index").defaulted(), json::field<&SearchOptions::limit>("limit").defaulted());
VELMOR_JSON_RECORD(SearchOptions);

// The keys without a default are those a hit must bring: id, title, description, author and
// downloads. An absent `icon_url` is still written, as null, whereas an absent `source_url`
// disappears.
template <>
constexpr auto json::fields<Project> = json::record(
    "Project",  //
    json::field<&Project::project_id>("project_id"), json::field<&Project::slug>("slug").defaulted(),
    json::field<&Project::source_url>("source_url").omitted_when_absent(),
    omitted_when_empty(json::field<&Project::project_links>("project_links")),
    omitted_when_empty(json::field<&Project::latest_hashes>("latest_hashes")), json::field<&Project::title>("title"),
    json::field<&Project::description>("description"), json::field<&Project::author>("author"),
    json::field<&Project::downloads>("downloads"), json::field<&Project::icon_url>("icon_url").defaulted(),
    json::field<&Project::categories>("categories").defaulted(),
    json::field<&Project::display_categories>("display_categories").defaulted(),
    json::field<&Project::follows>("follows").defaulted(),
    json::field<&Project::date_modified>("date_modified").defaulted(),
    json::field<&Project::date_created>("date_created").defaulted(),
    json::field<&Project::client_side>("client_side").defaulted(),
    json::field<&Project::server_side>("server_side").defaulted());
VELMOR_JSON_RECORD(Project);

// Nothing has a default here, so a result without `total_hits` is refused even when `hits` is
// empty.
template <>
constexpr auto json::fields<Search> = json::record("Search",  //
                                                   json::field<&Search::hits>("hits"),
                                                   json::field<&Search::total_hits>("total_hits"),
                                                   json::field<&Search::offset>("offset"));
VELMOR_JSON_RECORD(Search);

// `title` stands first, so it would be the first element of an array, though it is left out of the
// written object when absent.
template <>
constexpr auto json::fields<Category> = json::record("Category",  //
                                                     json::field<&Category::title>("title").omitted_when_absent(),
                                                     json::field<&Category::name>("name"),
                                                     json::field<&Category::project_type>("project_type"),
                                                     json::field<&Category::header>("header").defaulted(),
                                                     json::field<&Category::icon>("icon").defaulted());
VELMOR_JSON_RECORD(Category);

// Only `featured` is given a default.
template <>
constexpr auto json::fields<GalleryImage> = json::record("GalleryImage",  //
                                                         json::field<&GalleryImage::url>("url"),
                                                         json::field<&GalleryImage::title>("title"),
                                                         json::field<&GalleryImage::description>("description"),
                                                         json::field<&GalleryImage::featured>("featured").defaulted());
VELMOR_JSON_RECORD(GalleryImage);

}  // namespace velmor
