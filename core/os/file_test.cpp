#include "os/file.h"

#include <sys/stat.h>

#include <thread>

#include "support/support.h"

namespace velmor::os {
namespace {

using namespace test;

TEST(File, RefusesAFifoWithoutWaitingForAWriter) {
  const Sandbox sandbox;
  ASSERT_EQ(mkfifo((sandbox / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(
      outcome(read_file(sandbox / "pipe")),
      fmt::format(
          "Could not read {}. A named pipe where that file belongs is in the way. Move or rename it, then try again: "
          "Expected a regular file, found a named pipe",
          sandbox / "pipe"));
}

TEST(File, ReadingGivesTheWholeFileOrItsFirstBytesUpToTheLimit) {
  const Sandbox sandbox;
  // Sizes about the room a read starts with and the doublings after it.
  for (const std::size_t size : {0, 1, 4095, 4096, 4097, 65536, 200001}) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index) bytes[index] = char('a' + index * 7 % 26);
    const auto path = put_file(sandbox / fmt::format("{}.bin", size), bytes);
    EXPECT_EQ(must(read_file(path)), bytes) << size;
    for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5000}, std::uint64_t{size}}) {
      EXPECT_EQ(must(read_file(path, limit)), bytes.substr(0, limit)) << size << " limited to " << limit;
    }
  }

  // The system's own files tell no size, and are read whole all the same.
  const auto maps = must(read_file("/proc/self/maps"));
  EXPECT_GT(maps.size(), 4096U);
  EXPECT_TRUE(maps.ends_with('\n') && maps.contains("[stack]")) << maps;

  // The rest of a file that has been read in part.
  auto file = must(File::open(sandbox / "200001.bin"));
  std::string start(100000, '\0');
  ASSERT_EQ(must(file.read(start.data(), start.size())), start.size());
  EXPECT_EQ(must(file.read_up_to(no_limit)), must(read_file(sandbox / "200001.bin")).substr(100000));
}

TEST(File, InspectingAFolderDescribesEachWantedEntryAsItIsInTheListingsOrder) {
  const Sandbox sandbox;
  // More than one thread's share, so that the entries are inspected apart and put back in order.
  for (int number = 0; number < 300; ++number)
    put_file(sandbox / fmt::format("{}.png", number), std::string(number, 'x'));
  put_file(sandbox / "notes.txt", "skipped");
  must(os::create_symbolic_link(sandbox / "missing", sandbox / "link.png"));
  must(os::create_directory(sandbox / "folder.png"));

  const auto is_image = [](std::string_view name) { return name.ends_with(".png"); };
  const auto inspected = must(inspect_directory(sandbox.path(), is_image));
  std::vector<std::string> listed;
  for (const auto& entry : must(list_directory(sandbox.path()))) {
    if (is_image(entry.name)) listed.push_back(entry.name);
  }
  ASSERT_EQ(inspected.size(), listed.size());
  for (std::size_t index = 0; index < listed.size(); ++index) {
    const auto& [name, info] = inspected[index];
    EXPECT_EQ(name, listed[index]);
    const auto expected = must(link_info(sandbox / name));
    EXPECT_EQ(info.type, expected.type) << name;
    EXPECT_EQ(info.inode, expected.inode) << name;
    EXPECT_EQ(info.size, expected.size) << name;
  }
  EXPECT_THAT(outcome(inspect_directory(sandbox / "gone")), testing::HasSubstr("No such file"));
}

TEST(File, RemovingATreeFollowsNoLink) {
  const Sandbox sandbox;
  const auto world = put_file(sandbox / "elsewhere/level.dat", "world");
  put_file(sandbox / "tree/deep/file", "");
  must(create_symbolic_link(sandbox / "elsewhere", sandbox / "tree/deep/saves"));
  // Folders beside each other and inside each other, at every depth, each with files of its own.
  for (const auto* folder : {"tree/a", "tree/a/b", "tree/a/b/c", "tree/a/d", "tree/deep/e"}) {
    for (int number = 0; number < 3; ++number) put_file(sandbox / folder / fmt::format("{}.mca", number), "chunk");
  }

  EXPECT_EQ(outcome(remove_tree(sandbox / "tree")), "ok");
  EXPECT_EQ(outcome(remove_tree(sandbox / "tree")), "ok");
  EXPECT_EQ(names_in(sandbox.path()), std::vector<std::string>{"elsewhere"});
  EXPECT_EQ(file_text(world), "world");
}

TEST(LinkFreeFolders, RefuseEveryLinkOnTheWayOnceTheirFolderIsKnown) {
  const Sandbox sandbox;
  put_file(sandbox / "real/a", "a");
  put_file(sandbox / "real/b", "b");
  must(create_symbolic_link(sandbox / "real/a", sandbox / "real/link"));
  must(create_symbolic_link(sandbox / "real", sandbox / "linked"));

  LinkFreeFolders folders;
  const auto look = [&](std::string_view name) {
    const auto info = folders.info_refusing_links(sandbox / name);
    return info ? fmt::format("{} bytes", info->size) : outcome(info);
  };
  // Each failure names the path that was looked at.
  const auto failed = [&](std::string_view name, int code) {
    return CoreError::from_system(code).wrapped_in(fmt::format("Could not inspect {}", sandbox / name)).text();
  };
  // The first look walks the whole way; those after it only look at the last name.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(look("real/a"), "1 bytes");
    EXPECT_EQ(look("real/link"), failed("real/link", ELOOP));
    EXPECT_EQ(look("real/missing"), failed("real/missing", ENOENT));
    EXPECT_EQ(look("linked/b"), failed("linked/b", ELOOP));
    EXPECT_EQ(look("linked/missing"), failed("linked/missing", ELOOP));
    EXPECT_EQ(look("real/../real/b"), "1 bytes");
  }
}

TEST(LinkFreeFolders, HoldOneFolderOpenOnEachThreadAndCloseEveryOneWithTheWork) {
  const Sandbox sandbox;
  for (const auto* folder : {"a", "b", "c"}) put_file(sandbox / folder / "file", folder);
  const auto descriptors = [] { return must(list_directory("/proc/self/fd")).size(); };
  const auto before = descriptors();
  {
    LinkFreeFolders folders;
    for (const auto* folder : {"a", "b", "c", "a"}) {
      EXPECT_EQ(must(folders.info_refusing_links(sandbox / folder / "file")).size, 1u);
      EXPECT_EQ(descriptors(), before + 1);
    }
    std::thread([&] { must(folders.info_refusing_links(sandbox / "b/file")); }).join();
    EXPECT_EQ(descriptors(), before + 2);
  }
  EXPECT_EQ(descriptors(), before);
  // The next piece of work on this thread opens its own.
  LinkFreeFolders next;
  EXPECT_EQ(must(next.info_refusing_links(sandbox / "a/file")).size, 1u);
  EXPECT_EQ(descriptors(), before + 1);
}

TEST(LinkFreeFolders, KeepOpenOnlyAFolderReachedByPlainNames) {
  const Sandbox sandbox;
  for (const auto* name : {"a/file", "a/.file", "a/..file", "a/file."}) put_file(sandbox / name, "a");
  const auto descriptors = [] { return must(list_directory("/proc/self/fd")).size(); };
  const auto before = descriptors();
  // A way back or an empty name is taken by a look at the whole path, which holds nothing open.
  for (const auto* odd : {"a/./file", "a//file", "b/../a/file", "a/file/", "a/.", "a/file/..", "./a/file"}) {
    LinkFreeFolders folders;
    folders.info_refusing_links(Path(sandbox.path().native() + "/" + odd)).ignore();
    EXPECT_EQ(descriptors(), before) << odd;
  }
  for (const auto* plain : {"a/file", "a/.file", "a/..file", "a/file."}) {
    LinkFreeFolders folders;
    EXPECT_EQ(must(folders.info_refusing_links(sandbox / plain)).size, 1u) << plain;
    EXPECT_EQ(descriptors(), before + 1) << plain;
  }
}

TEST(File, CreatingFoldersWhereAFileStandsSaysItIsNoFolder) {
  const Sandbox sandbox;
  put_file(sandbox / "file", "in the way");
  for (const auto& path : {sandbox / "file", sandbox / "file/inner", sandbox / "file/inner/deeper"}) {
    const auto created = os::create_directories(path);
    ASSERT_FALSE(created) << path;
    EXPECT_TRUE(created.error().is(std::errc::not_a_directory)) << path << ": " << created.error().text();
  }
  EXPECT_EQ(must(read_file(sandbox / "file")), "in the way");
  // A folder that is there already, and one that is not, are fine.
  must(os::create_directories(sandbox / "a/b"));
  must(os::create_directories(sandbox / "a/b"));
  EXPECT_TRUE(os::is_directory(sandbox / "a/b"));
}

TEST(File, RenamingWithoutReplacingKeepsBothFiles) {
  const Sandbox sandbox;
  const auto renamed = rename_without_replacing(put_file(sandbox / "a", "a"), put_file(sandbox / "b", "b"));
  EXPECT_TRUE(!renamed && renamed.error().is(std::errc::file_exists));
  EXPECT_EQ(file_text(sandbox / "a") + file_text(sandbox / "b"), "ab");
}

TEST(File, OnlyAnEntryThatIsGoneHasVanished) {
  const Sandbox sandbox;
  const auto gone = sandbox / "gone.jar";
  const auto dangling = sandbox / "dangling.jar";
  must(create_symbolic_link(sandbox / "nowhere", dangling));
  const auto error_of = [](const Path& path) { return read_file(path).error(); };

  EXPECT_TRUE(has_vanished(error_of(gone), gone));
  // The link is there: what it leads to is missing, which is a fault to report.
  EXPECT_FALSE(has_vanished(error_of(dangling), dangling));
  EXPECT_FALSE(has_vanished(CoreError("Expected a regular file"), gone));
}

}  // namespace
}  // namespace velmor::os
