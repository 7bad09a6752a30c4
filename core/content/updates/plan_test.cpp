/*
 * Checks the two decisions behind a mod update: which installed mods may change version, and which
 * selections the planner accepts or refuses. Small builders make releases and mods from short
 * names, and an in-memory catalogue answers the planner. The first test passes the result of
 * collect_update_candidates on to blocked_mods, so both are checked against one scan. The second
 * runs plan_mod_updates over one fixed set of installed mods and compares either the size of the
 * plan or the exact refusal.
 */
#include "content/updates/plan.h"

#include "content/updates/check.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

// `project` is copied into the id and not moved, because the name, filename and hash after it
// still read it. The hash is the first letter of the project forty times, so "twin" and "tool"
// share one; tell releases apart by id.
Version release(std::string project, std::string id, std::vector<Dependency> dependencies = {}) {
  return {
      .id = std::move(id),
      .project_id = project,
      .name = "Release of " + project,
      .version_number = "1.0",
      .game_versions = {"1.21.1"},
      .loaders = {"fabric"},
      .files = {{.filename = project + ".jar", .hashes = {{"sha1", std::string(40, project[0])}}}},
      .dependencies = std::move(dependencies),
      .version_type = "release",
      .date_published = "2025-01-01T00:00:00Z",
  };
}

// Without a version the dependency accepts any release of the project and pins nothing. With one,
// it is the exact pin that collect_update_candidates gathers.
Dependency required(std::string project, std::optional<std::string> version = {}) {
  return {.project_id = std::move(project), .version_id = std::move(version), .dependency_type = "required"};
}

ScannedMod mod(std::string filename, Version release) {
  return {.release = std::move(release), .filename = std::move(filename)};
}

/// The catalogue, as far as a plan asks it.
class Releases : public VersionSource {
 public:
  explicit Releases(std::vector<Version> releases) : releases_(std::move(releases)) {}

  Result<Version> fetch_version(std::string_view id) const override {
    const auto found = std::ranges::find(releases_, id, &Version::id);
    if (found == releases_.end()) return fail("no release {}", id);
    return *found;
  }
  // Game version and loader are ignored, so a test must list only releases that fit its instance.
  // An unknown project gives an empty list, not a failure.
  Result<std::vector<Version>> list_versions(std::string_view project, std::string_view,
                                             std::string_view) const override {
    std::vector<Version> listed;
    std::ranges::copy_if(
        releases_, std::back_inserter(listed), [&](const Version& one) { return one.project_id == project; });
    return listed;
  }

 private:
  std::vector<Version> releases_;
};

std::vector<std::string> names_of(const std::vector<const ScannedMod*>& mods) {
  std::vector<std::string> names;
  for (const auto* one : mods) names.push_back(one->filename);
  return names;
}

TEST(ModUpdatePlan, LocksPinnedDuplicatedAndPackMods) {
  // Recorded as project "other" while its bytes are known as "twin". Only a check that looks at
  // both versions finds that "twin" is installed twice, here and in twin-a.jar.
  auto twin = mod("twin-b.jar", release("other", "o1"));
  twin.identity = release("twin", "t2");
  auto packed = mod("packed.jar", release("packed", "p1"));
  packed.in_pack = true;
  const ModScan scan{
      .mods = {mod("free.jar", release("free", "f1")),
               mod("pinned.jar", release("pinned", "n1")),
               mod("pinner.jar", release("pinner", "r1", {required("pinned", "n1")})),
               mod("twin-a.jar", release("twin", "t1")),
               twin,
               packed},
      .unmatched = {"own.jar"},
  };
  const auto candidates = collect_update_candidates(scan.mods);
  // pinner.jar stays free although it pins another mod: the pin holds "n1", the id in pinned.jar,
  // and not its own "r1".
  EXPECT_EQ(names_of(candidates), (std::vector<std::string>{"free.jar", "pinner.jar"}));

  const std::string locked = "An exact dependency or multiple installed copies prevent changing this version.";
  // packed.jar is in neither result: mods of the pack are no candidates, and they get no reason
  // either.
  EXPECT_EQ(blocked_mods(scan, candidates),
            (std::map<std::string, std::string>{
                {"own.jar", "This file could not be matched to a provider."},
                {"pinned.jar", locked},
                {"twin-a.jar", locked},
                {"twin-b.jar", locked},
            }));
}

TEST(ModUpdatePlan, RefusesWhatWouldBreakTheInstalledMods) {
  Instance instance{.game_version = "1.21.1", .loader = {Loader::Fabric, "0.16.9"}};
  const Releases catalogue({
      release("lib", "lib2"),
      release("app", "app2", {required("lib")}),
      release("tool", "tool2", {required("off")}),
      release("off", "off2"),
      release("twin", "twin2"),
  });
  // The library "off" is installed but disabled, which is what sets the two refusals for tool.jar
  // apart from a dependency that is simply absent.
  const std::vector mods{
      mod("app.jar", release("app", "app1")),
      mod("lib.jar", release("lib", "lib1")),
      mod("tool.jar", release("tool", "tool1")),
      mod("off.jar.disabled", release("off", "off1")),
  };
  const auto plan = [&](std::vector<Selection> selections) {
    return plan_mod_updates(catalogue, nullptr, instance, mods, selections);
  };

  // app2 requires "lib" without naming a version, so the installed lib1 satisfies it and lib2 is
  // not added.
  EXPECT_EQ(must(plan({{"app.jar", "app1", "app2"}})).size(), 1u) << "the installed library does";
  // lib2 is both chosen and required by app2, yet it counts once.
  EXPECT_EQ(must(plan({{"app.jar", "app1", "app2"}, {"lib.jar", "lib1", "lib2"}})).size(), 2u);
  // Each case pairs a selection with its refusal. twin2 exists in the catalogue but belongs to
  // another project than app.jar, and app0 is not the release installed as app.jar. Selecting the
  // disabled mod together with the tool that needs it does not enable it, so that is refused as
  // well.
  for (const auto& [selections, refusal] : std::vector<std::pair<std::vector<Selection>, std::string>>{
           {{{"tool.jar", "tool1", "tool2"}},
            "Release of off is already installed as off.jar.disabled. Review these mods separately."},
           {{{"off.jar.disabled", "off1", "off2"}, {"tool.jar", "tool1", "tool2"}},
            "Release of tool requires a disabled mod. Enable it before updating."},
           {{{"app.jar", "app1", "twin2"}}, "Invalid update for app.jar"},
           {{{"app.jar", "app0", "app2"}}, "Installed mods changed. Check for updates again."},
           {{{"gone.jar", "g1", "g2"}}, "A selected mod changed or is locked. Check for updates again."},
           {{}, "Select installed mods to update"},
       }) {
    EXPECT_EQ(outcome(plan(selections)), refusal);
  }
}

}  // namespace
}  // namespace velmor
