/*
 * Shows that a reopened archive follows the file first opened, not its path, and that two readers
 * can work at the same time.
 */
#include "files/zip_archive.h"

#include <thread>

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

std::string read_entry(const ZipArchive& archive, const std::string& name) {
  return must(archive.read(must(archive.locate(name)), os::no_limit));
}

TEST(ZipArchive, AReopenedReaderReadsTheSameFileBesideTheFirst) {
  const Sandbox sandbox;
  const auto path = put_zip(sandbox / "pack.zip", {{"a.txt", std::string(100'000, 'a')}, {"b.txt", "bee"}});
  const auto archive = must(ZipArchive::open(path));
  const auto again = must(archive.reopen());
  // A name that now leads elsewhere changes neither reader.
  must(os::rename(put_zip(sandbox / "other.zip", {{"a.txt", "other"}}), path));

  std::string beside;
  // The thread writes `beside`, so it must be joined before the text is compared.
  std::jthread reader([&] { beside = read_entry(again, "a.txt"); });
  EXPECT_EQ(read_entry(archive, "b.txt"), "bee");
  reader.join();
  EXPECT_EQ(beside, std::string(100'000, 'a'));
  // Only the first archive holds "b.txt", so finding it proves that the replaced path was not
  // opened again.
  EXPECT_EQ(read_entry(must(archive.reopen()), "b.txt"), "bee");
}

}  // namespace
}  // namespace velmor
