/*
 * Pins down which names may be joined to a base, and that a refusal names the link itself and not
 * the path that led through it.
 */
#include "files/managed_path.h"

#include "os/file.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

TEST(ManagedPath, AcceptsOnlyPlainNames) {
  for (const auto* fine : {"a/b.jar", "a/./b", "a//b/", "..a"})
    EXPECT_EQ(outcome(join_artifact_path("/base", fine)), "ok");
  // These fail in the first check, whose message leaves the name out; the names below fail in the
  // second, which quotes it.
  for (const auto* bad : {"", "C:x", "a\\b"})
    EXPECT_EQ(outcome(join_artifact_path("/base", bad)), "Unsafe artifact path");
  for (const std::string bad : {"/a", "./a", "..", "a/../b"}) {
    EXPECT_EQ(outcome(join_artifact_path("/base", bad)), "Unsafe artifact path: " + bad);
  }
}

TEST(ManagedPath, NamesTheLinkAmongItsAncestors) {
  const Sandbox sandbox;
  put_file(sandbox / "real/file", "");
  must(os::create_symbolic_link(sandbox / "real", sandbox / "linked"));
  // Nothing is ever made at "nowhere", so this shows that a link without a target is refused too,
  // while a merely missing path passes.
  must(os::create_symbolic_link(sandbox / "nowhere", sandbox / "dangling"));

  EXPECT_EQ(outcome(resolve_managed_path(sandbox.path(), "real/not/yet")), "ok");
  for (const auto& [path, link] :
       {std::pair{"linked/file", "linked"}, {"linked/not/yet", "linked"}, {"dangling", "dangling"}}) {
    EXPECT_EQ(outcome(resolve_managed_path(sandbox.path(), path)),
              fmt::format("Symlinks are not allowed in managed paths: {}. Replace the link with what it leads to, "
                          "or remove it, then try again",
                          sandbox / link));
  }
}

}  // namespace
}  // namespace velmor
