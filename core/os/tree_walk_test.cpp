#include "os/tree_walk.h"

#include <filesystem>
#include <set>

#include "support/support.h"

namespace velmor::os {
namespace {

using namespace test;

TEST(TreeWalk, GroupsEntriesByFolderAndFollowsNoLink) {
  const Sandbox sandbox;
  put_file(sandbox / "root/a.txt", "a");
  put_file(sandbox / "root/sub/b.txt", "bb");
  put_file(sandbox / "outside/c.txt", "ccc");
  std::filesystem::create_directory_symlink(sandbox / "outside", sandbox / "root/link");

  std::vector<std::pair<std::string, std::uint64_t>> seen;
  std::set<std::uint64_t> folders;
  std::uint64_t last_folder = 0;
  must(walk_tree(sandbox / "root", [&](const TreeEntry& entry) -> Result<> {
    // A folder's entries are not interrupted by another folder's.
    if (!folders.empty() && entry.folder_number != last_folder) {
      EXPECT_FALSE(folders.contains(entry.folder_number));
    }
    folders.insert(last_folder = entry.folder_number);
    const auto relative = entry.path().lexically_relative(sandbox / "root").string();
    seen.emplace_back(relative, entry.info.is_file() ? entry.info.size : 0);
    EXPECT_EQ(entry.info.is_link(), relative == "link");
    return {};
  }));
  std::ranges::sort(seen);
  EXPECT_EQ(
      seen,
      (std::vector<std::pair<std::string, std::uint64_t>>{{"a.txt", 1}, {"link", 0}, {"sub", 0}, {"sub/b.txt", 2}}));

  EXPECT_TRUE(must(available_space(sandbox.path())) > 0);
  EXPECT_TRUE(walk_tree(sandbox / "missing", [](const TreeEntry&) { return Result<>(); }).error().is_not_found());
}

TEST(TreeWalk, PassesOverWhatVanishesWhileItWalks) {
  const Sandbox sandbox;
  const auto logs = sandbox / "game/logs";
  for (const auto* name : {"a.log", "b.log", "c.log", "d.log"}) put_file(logs / name, "line");
  put_file(logs / "old/e.log", "line");

  // As a running game does, which deletes its own files while the walk lists them.
  std::vector<std::string> visited;
  must(walk_tree(sandbox / "game", [&](const TreeEntry& entry) -> Result<> {
    if (entry.folder == logs && visited.empty()) {
      for (const auto& file : std::filesystem::directory_iterator(logs)) std::filesystem::remove_all(file.path());
    }
    if (entry.folder == logs) visited.emplace_back(entry.name);
    return {};
  }));
  EXPECT_EQ(visited.size(), 1u);
}

}  // namespace
}  // namespace velmor::os
