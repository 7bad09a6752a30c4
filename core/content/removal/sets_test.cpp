/*
 * Tests both walks on small hand-made listings, where each entry names the files that require it.
 * Expected names come sorted and keep their ".disabled".
 */
#include "content/removal/sets.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

ContentEntry chosen(std::string filename, FileNames required_by = {}) {
  return {.required_by = std::move(required_by), .filename = std::move(filename)};
}

ContentEntry automatic(std::string filename, FileNames required_by) {
  return {.dependency = true, .required_by = std::move(required_by), .filename = std::move(filename)};
}

TEST(DependentMods, AreFoundThroughChainsCyclesAndDisabledFiles) {
  // From "a" the walk goes to "z", then "b", and stops on coming back to "a". "gone" is not listed
  // and drops out.
  const std::vector entries{
      chosen("a.disabled", {"z", "gone"}), chosen("b.disabled", {"a"}), chosen("other"), chosen("z", {"b"})};
  EXPECT_EQ(find_dependent_mods(entries, "a.disabled"), (FileNames{"b.disabled", "z"}));
  EXPECT_EQ(find_dependent_mods(entries, "other"), FileNames());
}

TEST(DependentMods, AreNotHiddenByADisabledTwin) {
  // The users recorded for the enabled file must survive a twin that records none.
  const std::vector entries{chosen("library", {"mod"}), chosen("library.disabled"), chosen("mod")};
  EXPECT_EQ(find_dependent_mods(entries, "library"), FileNames{"mod"});
}

TEST(UnusedDependencies, AreThoseThatNothingElseNeeds) {
  const std::vector entries{
      chosen("mod"),
      chosen("other"),
      automatic("own", {"mod", "deep"}),
      automatic("deep.disabled", {"own"}),
      automatic("shared", {"own", "other"}),
      automatic("under-shared", {"shared"}),
      chosen("wanted", {"mod"}),
      automatic("under-wanted", {"wanted"}),
      automatic("orphan", {}),
  };
  // "other" stays and keeps "shared", which keeps "under-shared". "own" and "deep" need only each
  // other once "mod" goes.
  EXPECT_EQ(find_unused_dependencies(entries, {"mod"}), (FileNames{"deep.disabled", "own"}));
  // With "other" selected too, nothing that stays needs "shared". "wanted" was chosen, which also
  // shields "under-wanted", and "orphan" is not reached from the selection.
  EXPECT_EQ(find_unused_dependencies(entries, {"mod", "other"}),
            (FileNames{"deep.disabled", "own", "shared", "under-shared"}));
}

}  // namespace
}  // namespace velmor
