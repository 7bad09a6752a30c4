/*
 * Reads version names out of a Maven metadata document, filters them by prefix, orders them by
 * their numbers and flags the newest and the recommended one. mark_forge_versions takes whatever
 * comes first as the latest, so its input must already be sorted. Sorting and marking both take a
 * name apart through Build.
 */
#include "install/loaders/maven_versions.h"

#include <pugixml.hpp>

#include <algorithm>

namespace velmor {
namespace {

Result<pugi::xml_node> only_child(pugi::xml_node parent, const char* name) {
  const auto child = parent.child(name);
  if (!child) return fail("missing field `{}`", name);
  if (child.next_sibling(name)) return fail("duplicate field `{}`", name);
  return child;
}

/// "1.7.10-10.13.4.1614-1.7.10" is the build "10.13.4.1614" with the suffix "-1.7.10".
struct Build {
  // Both fields are views into `version`, which must outlive the Build. Without a dash in the
  // rest, the name takes all of it and the suffix is empty.
  Build(std::string_view version, std::string_view game) {
    const auto rest = without_prefix(version, fmt::format("{}-", game));
    name = rest.substr(0, rest.find('-'));
    suffix = rest.substr(name.size());
  }

  std::string_view name;
  std::string_view suffix;
};

// A part that is no number counts as 0, so "-beta" gives {0}. "10.13.4" gives {10, 13, 4}, which
// ranks above {9, 20}, where a comparison of text would not.
std::vector<std::uint64_t> numbers_in(std::string_view text) {
  std::vector<std::uint64_t> numbers;
  for (const auto part : split(text, '.')) numbers.push_back(parse_integer<std::uint64_t>(part).value_or(0));
  return numbers;
}

}  // namespace

Result<std::vector<std::string>> read_maven_versions(std::string_view xml) {
  pugi::xml_document document;
  if (const auto parsed = document.load_buffer(xml.data(), xml.size()); !parsed)
    return fail("{}", parsed.description());
  const auto versioning = TRY(only_child(document.document_element(), "versioning"));
  const auto list = TRY(only_child(versioning, "versions"));

  std::vector<std::string> versions;
  for (const auto& version : list.children("version")) versions.emplace_back(version.child_value());
  if (versions.empty()) return fail("missing field `version`");
  return versions;
}

std::vector<std::string> keep_loader_versions_with_prefix(std::vector<std::string> versions, std::string_view prefix) {
  std::erase_if(versions,
                [&](const auto& version) { return !version.starts_with(prefix) || version.contains("+snapshot"); });
  return versions;
}

void sort_newest_first(std::vector<std::string>& versions, std::string_view game) {
  // Of equal builds, a release is newer than its "-beta".
  std::ranges::stable_sort(versions, std::greater(), [&](const std::string& version) {
    const Build build(version, game);
    // true is greater than false, so an empty suffix wins under std::greater: "21.1.5" comes
    // before "21.1.5-beta".
    return std::tuple(numbers_in(build.name), build.suffix.empty(), numbers_in(build.suffix));
  });
}

std::vector<LoaderVersion> mark_forge_versions(const std::vector<std::string>& versions, std::string_view game,
                                               const json::Value& promotions) {
  const auto recommended = json::as_text(json::at(json::at(promotions, "promos"), fmt::format("{}-recommended", game)));
  std::vector<LoaderVersion> marked;
  for (const auto& version : versions) {
    // `marked` is empty just for the first version. Without a promotion `recommended` holds
    // nothing, and no name equals it.
    marked.push_back({version, marked.empty(), Build(version, game).name == recommended});
  }
  return marked;
}

}  // namespace velmor
