/*
 * Runs the resolver on small made-up catalogues and compares the planned ids, or the failure text,
 * with one expected string. Each case goes through `resolve`, which builds the context from the
 * installed releases and gives the resolver a new `Shelf`. The shelf answers from its list and
 * remembers what it was asked, so a repeated question fails a test even when the plan is right.
 * The helpers build dependencies and releases whose ids carry their project, which keeps the cases
 * short.
 */
#include "catalog/resolver.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

// A need by project leaves the release open, so the resolver lists the project and picks one.
Dependency needs(std::string project) { return {project, std::nullopt, "required"}; }
// A need by version id gives no project, so the check of project against version has nothing to
// compare.
Dependency pins(std::string version) { return {std::nullopt, version, "required"}; }
Dependency rejects(std::string project) { return {project, std::nullopt, "incompatible"}; }
Dependency rejects_version(std::string version) { return {std::nullopt, version, "incompatible"}; }

/// "a-2" is a release of the project "a".
Version release(std::string id, std::vector<Dependency> dependencies = {}, std::string type = "release") {
  // The game version and loader match those that `resolve` passes, so a release is compatible
  // unless a case changes it. Name and file name differ, so a message shows which of them it used:
  // "Name of a-1" or "a-1.jar".
  return {
      .id = id,
      .project_id = id.substr(0, id.find('-')),
      .name = "Name of " + id,
      .game_versions = {"1.21.1"},
      .loaders = {"fabric"},
      .files = {{.filename = id + ".jar"}},
      .dependencies = std::move(dependencies),
      .version_type = std::move(type),
  };
}

/// Lists its releases in the order given, and fails the test when it is asked the same thing twice.
class Shelf : public VersionSource {
 public:
  explicit Shelf(std::vector<Version> releases) : releases_(std::move(releases)) {}

  // An unknown id is a failure, which the cases use as the failing source.
  Result<Version> fetch_version(std::string_view id) const override {
    note(id);
    const auto found = std::ranges::find(releases_, id, &Version::id);
    if (found == releases_.end()) return fail("No {}", id);
    return *found;
  }

  // Game version and loader are ignored, so a case controls the outcome by the order of its
  // catalogue alone. An unknown project gives an empty list, not a failure.
  Result<std::vector<Version>> list_versions(std::string_view project, std::string_view,
                                             std::string_view) const override {
    note(project);
    auto listed = releases_;
    std::erase_if(listed, [&](const Version& version) { return version.project_id != project; });
    return listed;
  }

 private:
  // Ids and project names share one set without clashing, because the ids contain a dash and the
  // projects do not. The expectation does not stop the test, so the plan is still compared.
  void note(std::string_view question) const { EXPECT_TRUE(asked_.emplace(question).second) << question << " twice"; }

  std::vector<Version> releases_;
  // Mutable because the interface asks through const methods.
  mutable std::set<std::string> asked_;
};

// Members left out of a case are empty: without a catalogue a fetch fails and a listing finds
// nothing.
struct Case {
  std::string_view what;
  std::vector<Version> roots;
  std::vector<Version> catalogue;
  std::vector<Version> installed;
  /// The ids to install, or the failure.
  std::string_view expected;
};

// The shelf is a temporary that lives until the call returns, which is enough because the plan
// holds its own releases. The questions it remembers therefore belong to this one case.
std::string resolve(const Case& given) {
  const auto context = build_dependency_context(given.installed);
  const auto plan = resolve_dependencies(context, Shelf(given.catalogue), given.roots, "1.21.1", "fabric");
  if (!plan) return plan.error().text();
  std::vector<std::string> ids;
  for (const auto& version : *plan) ids.push_back(version.id);
  return join(ids, " ");
}

void expect_all(std::initializer_list<Case> cases) {
  for (const auto& one : cases) EXPECT_EQ(resolve(one), one.expected) << one.what;
}

// The plan is ordered by project id as bytes, so "D" (68) comes before "a" (97). In the diamond
// both b-1 and c-1 need D, yet it may be listed only once.
TEST(Resolver, CompletesTheSelection) {
  // In the replaced pick, a-1 queues b-2 and c-1; b-2 then queues orphan-1, and c-1 pins b-1. When
  // b-1 is reached it takes the place of b-2, and orphan-1, which nothing needs now, is swept out.
  // In the last case b-1 is installed twice under one id and counts once, so its project is not
  // ambiguous; its need d-1 is the only addition, although the root is installed as well.
  expect_all({
      {.what = "a diamond, ordered by the bytes of the project ids",
       .roots = {release("a-1", {needs("b"), needs("c")})},
       .catalogue = {release("b-1", {needs("D")}), release("c-1", {needs("D")}), release("D-1")},
       .expected = "D-1 a-1 b-1 c-1"},
      {.what = "cycles by project and by version",
       .roots = {release("a-1", {pins("b-1")})},
       .catalogue = {release("b-1", {needs("a"), pins("c-1")}), release("c-1", {pins("b-1")})},
       .expected = "a-1 b-1 c-1"},
      {.what = "a stable release before a newer beta, else the newest",
       .roots = {release("a-1", {needs("b"), needs("c")})},
       .catalogue =
           {release("b-2", {}, "beta"), release("b-1"), release("c-2", {}, "alpha"), release("c-1", {}, "beta")},
       .expected = "a-1 b-1 c-2"},
      {.what = "other relations are never followed",
       .roots = {release("a-1", {{"b", std::nullopt, "optional"}, {std::nullopt, "c-1", "embedded"}, rejects("d")})},
       .expected = "a-1"},
      {.what = "a later pin replaces a pick, whose own needs go",
       .roots = {release("a-1", {needs("b"), needs("c")})},
       .catalogue =
           {release("b-2", {needs("orphan")}), release("b-1"), release("c-1", {pins("b-1")}), release("orphan-1")},
       .expected = "a-1 b-1 c-1"},
      {.what = "a pick gives way to an earlier pin",
       .roots = {release("a-1", {pins("b-1"), needs("b")})},
       .catalogue = {release("b-2"), release("b-1")},
       .expected = "a-1 b-1"},
      {.what = "what is installed is not repeated, but its needs are met",
       .roots = {release("a-1", {needs("b"), pins("c-1")})},
       .catalogue = {release("b-2"), release("d-1")},
       .installed = {release("a-1"), release("b-1", {needs("d")}), release("b-1"), release("c-1")},
       .expected = "d-1"},
  });
}

TEST(Resolver, RefusesWhatCannotWork) {
  // Only the loader differs from the normal release, so the failure can come from nothing else.
  auto for_forge = release("b-1");
  for_forge.loaders = {"forge"};
  auto for_servers = release("b-1");
  for_servers.environment = "dedicated_server_only";

  // The wording tells which check refused: conflicts with installed content and between pins use
  // file names, while the final check and the compatibility check use the release name. For two
  // pins, the root sets the pin of project a to a-1, so the pin of a-2 fails with the label
  // a-2.jar. In the pin of another project, the dependency names project c, but b-1 belongs to b.
  expect_all({
      {.what = "another version is installed",
       .roots = {release("a-2")},
       .installed = {release("a-1")},
       .expected = "a-2.jar requires a different version than the installed a-1.jar."},
      {.what = "an installed mod rejects the project",
       .roots = {release("a-1")},
       .installed = {release("x-1", {rejects("a")})},
       .expected = "a-1.jar conflicts with the installed x-1.jar."},
      {.what = "an installed mod rejects the version of a dependency",
       .roots = {release("a-1", {needs("b")})},
       .catalogue = {release("b-1")},
       .installed = {release("x-1", {rejects_version("b-1")})},
       .expected = "b-1.jar conflicts with the installed x-1.jar."},
      {.what = "it rejects an installed mod",
       .roots = {release("a-1", {rejects("x")})},
       .installed = {release("x-1")},
       .expected = "Name of a-1 conflicts with another selected mod"},
      {.what = "it rejects another root",
       .roots = {release("a-1"), release("b-1", {rejects_version("a-1")})},
       .expected = "Name of b-1 conflicts with another selected mod"},
      {.what = "two pins of one project",
       .roots = {release("a-1", {pins("a-2")})},
       .catalogue = {release("a-2")},
       .expected = "Conflicting versions are required for a-2.jar"},
      {.what = "a project is installed twice",
       .roots = {release("a-1", {needs("b")})},
       .installed = {release("b-1"), release("b-2")},
       .expected = "a-1.jar requires a project with multiple installed versions: b-1.jar, b-2.jar. "
                   "Choose one version in the instance Content tab."},
      {.what = "nothing is listed",
       .roots = {release("a-1", {needs("b")})},
       .expected = "Required dependency has no compatible version"},
      {.what = "a pin of another project",
       .roots = {release("a-1", {{"c", "b-1", "required"}})},
       .catalogue = {release("b-1")},
       .expected = "Dependency project/version mismatch"},
      {.what = "a dependency without ids",
       .roots = {release("a-1", {{.dependency_type = "required"}})},
       .expected = "A required dependency has no Modrinth project or version ID; "
                   "this version cannot be installed automatically"},
      {.what = "a pin for another loader",
       .roots = {release("a-1", {pins("b-1")})},
       .catalogue = {for_forge},
       .expected = "Name of b-1 is incompatible with Minecraft 1.21.1 / fabric"},
      {.what = "a root for servers",
       .roots = {for_servers},
       .expected = "Name of b-1 is only available for dedicated servers"},
      {.what = "the source fails", .roots = {release("a-1", {pins("b-9")})}, .expected = "No b-9"},
  });
}

// The chain needs one release more than the limit, and installing its last link brings it back to
// exactly the limit.
TEST(Resolver, LimitsOnlyWhatIsNotInstalled) {
  Case chain;
  // Link 0 needs project 1 and so on up to link 511, which needs project 512. With the closing
  // 512-1 that makes 513 new releases.
  for (int link = 0; link < 512; ++link) {
    chain.catalogue.push_back(release(fmt::format("{}-1", link), {needs(std::to_string(link + 1))}));
  }
  chain.catalogue.push_back(release("512-1"));
  chain.roots = {chain.catalogue.front()};
  EXPECT_EQ(resolve(chain), "Dependency graph exceeds supported size");

  // 512-1 is now taken from the installed content and not counted, so 512 new ones pass. It is
  // absent from the plan too, which leaves 512 ids.
  chain.installed = {chain.catalogue.back()};
  EXPECT_EQ(split(resolve(chain), ' ').size(), 512);
}

}  // namespace
}  // namespace velmor
