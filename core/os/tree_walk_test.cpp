/*
 * Runs the serial and the shared walk over real folders made in a sandbox. Entries come in the
 * file system's order and workers in the scheduler's, so results are gathered during the walk and
 * sorted before they are compared. Two tests delete folders from inside a visit, which puts the
 * removal at a known point between listing an entry and opening it.
 */
#include "os/tree_walk.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "support/support.h"

namespace velmor::os {
namespace {

using namespace test;

// The link's target lies outside the root, so "link/c.txt" would turn up in `seen` if the walk
// went through it.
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
      // A new number must be one never met before: 0, 0, 1 passes, while 0, 1, 0 fails at the
      // third entry.
      EXPECT_FALSE(folders.contains(entry.folder_number));
    }
    folders.insert(last_folder = entry.folder_number);
    const auto relative = entry.path().lexically_relative(sandbox / "root").string();
    // The size of a folder or a link depends on the file system, so 0 is noted for both.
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
      // The first entry met in `logs` removes all five, itself included. Names that the listing
      // still gives then fail to be inspected and are skipped before the visitor is called, so one
      // visit remains. If "old" came first, opening it later finds it gone.
      for (const auto& file : std::filesystem::directory_iterator(logs)) std::filesystem::remove_all(file.path());
    }
    if (entry.folder == logs) visited.emplace_back(entry.name);
    return {};
  }));
  EXPECT_EQ(visited.size(), 1u);
}

/// The names of the folders inside `folder`, in name order, or its failure to open.
Result<std::vector<std::string>> inner_folders(const SharedFolder& folder) {
  if (!folder.folder) return fail(folder.folder.error());
  std::vector<std::string> inner;
  for (const auto& entry : TRY(folder.folder->list())) {
    if (entry.type == FileType::directory) inner.push_back(entry.name);
  }
  // A folder's place is made of indexes into this list, so the order must be the same on every
  // run.
  std::ranges::sort(inner);
  return inner;
}

TEST(SharedWalk, VisitsEachFolderOnceAndPlacesItWhereAWalkOfOneThreadMeetsIt) {
  const Sandbox sandbox;
  for (const auto* file : {"b/y/z/f", "b/x/f", "a/f", "c/d/f", "f"}) put_file(sandbox / "root" / file, "f");
  // Enough folders that several workers take some.
  for (int index = 0; index < 40; ++index) put_file(sandbox / "root/e" / fmt::format("{:02}", index) / "f", "f");
  std::filesystem::create_directory_symlink(sandbox / "root/b", sandbox / "root/link");

  std::mutex mutex;
  std::vector<std::pair<std::vector<std::uint32_t>, std::string>> visited;
  std::set<std::size_t> workers;
  must(walk_folders_shared(sandbox / "root", {8}, [&](const SharedFolder& folder) {
    // Visits run on several threads at once; the lock guards both `visited` and `workers`.
    const std::lock_guard lock(mutex);
    visited.emplace_back(std::vector(folder.place.begin(), folder.place.end()),
                         folder.path.lexically_relative(sandbox / "root").generic_string());
    workers.insert(folder.worker);
    return inner_folders(folder);
  }));

  // Places compare as sequences, a parent before what it holds: the root is {}, "a" {0}, "b" {1},
  // "b/x" {1, 0}, "b/y" {1, 1}, "b/y/z" {1, 1, 0} and "c" {2}.
  std::ranges::sort(visited);
  std::vector<std::string> order;
  for (const auto& [_, path] : visited) order.push_back(path);
  std::vector<std::string> expected{".", "a", "b", "b/x", "b/y", "b/y/z", "c", "c/d", "e"};
  for (int index = 0; index < 40; ++index) expected.push_back(fmt::format("e/{:02}", index));
  EXPECT_EQ(order, expected);
  // How many workers get a folder is up to the scheduler, so only the range of their numbers is
  // checked.
  EXPECT_TRUE(std::ranges::all_of(workers, [](std::size_t worker) { return worker < 8; }));
}

TEST(SharedWalk, GivesTheFirstFailureAndWhatVanishedToItsVisit) {
  const Sandbox sandbox;
  for (int index = 0; index < 20; ++index) put_file(sandbox / "root" / fmt::format("{:02}", index) / "f", "f");
  put_file(sandbox / "root/gone/f", "f");

  // A folder removed after its parent was read reaches its visit as the failure to open it, for the visit to judge.
  bool saw_gone = false;
  must(walk_folders_shared(sandbox / "root", {4}, [&](const SharedFolder& folder) -> Result<std::vector<std::string>> {
    if (folder.place.empty()) {
      auto inner = TRY(inner_folders(folder));
      // Removed after the names were read but before they are returned, so the walk is still told
      // to go into "gone".
      std::filesystem::remove_all(sandbox / "root/gone");
      return inner;
    }
    if (folder.path.filename() == "gone") {
      saw_gone = !folder.folder && folder.folder.error().is_not_found();
      // An empty list without a failure lets the walk go on past the missing folder.
      return std::vector<std::string>();
    }
    return inner_folders(folder);
  }));
  EXPECT_TRUE(saw_gone);

  const auto failing = [&](const SharedFolder& folder) -> Result<std::vector<std::string>> {
    // One folder fails by its result and another by an exception. Either may be reached first, so
    // the outcome may carry either text.
    if (folder.path.filename() == "07") return fail("07 is broken");
    if (folder.path.filename() == "11") throw std::runtime_error("11 is broken");
    return inner_folders(folder);
  };
  const auto outcome = walk_folders_shared(sandbox / "root", {4}, failing);
  ASSERT_FALSE(outcome);
  EXPECT_THAT(outcome.error().text(), testing::AnyOf(testing::Eq("07 is broken"), testing::HasSubstr("11 is broken")));
  EXPECT_TRUE(walk_folders_shared(sandbox / "missing", {4}, inner_folders).error().is_not_found());
}

}  // namespace
}  // namespace velmor::os
