/*
 * Tries the content rules on real files in a sandbox: what the listings show, which archives pass,
 * and what changes a stamp. Each test writes its files first and then compares names, error texts
 * or stamps.
 */
#include "instances/content_kind.h"

#include "os/file.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::UnorderedElementsAre;

TEST(ContentKind, ListsOnlyWhatCountsAsContent) {
  const Sandbox folder;
  // The near misses are "c.JAR" by its case, ".hidden" by its dot, and "odd", whose "pack.mcmeta"
  // is a folder. "d.zip" is empty, yet listed for packs and shaders alike, since a listing does
  // not open it.
  for (const auto* name : {"a.jar",
                           "b.jar.disabled",
                           "c.JAR",
                           "d.zip",
                           "pack/pack.mcmeta",
                           ".hidden/pack.mcmeta",
                           "odd/pack.mcmeta/x",
                           "glow/shaders/x"}) {
    put_file(folder / name, "");
  }
  const auto names = [&](ContentKind kind) {
    std::vector<std::string> found;
    for (const auto& entry : must(list_content_folder(kind, folder.path()))) found.push_back(entry.name);
    return found;
  };
  EXPECT_THAT(names(ContentKind::mod), UnorderedElementsAre("a.jar", "b.jar.disabled"));
  EXPECT_THAT(names(ContentKind::resourcepack), UnorderedElementsAre("d.zip", "pack"));
  EXPECT_THAT(names(ContentKind::shader), UnorderedElementsAre("d.zip", "glow"));
}

TEST(ContentKind, AnArchiveMustFitItsKindAndBeWhole) {
  const Sandbox folder;
  const auto check = [](ContentKind kind, const Path& path) { return outcome(validate_content_archive(kind, path)); };
  // Has "pack.mcmeta" one level too deep and "shaders/" as a bare folder entry, so it passes as a
  // shader pack and fails as a data pack.
  const auto nested = put_zip(folder / "nested.zip", {{"a/pack.mcmeta", "{}"}, {"shaders/", ""}, {"last", "payload"}});
  EXPECT_EQ(check(ContentKind::shader, nested), "ok");
  EXPECT_EQ(check(ContentKind::datapack, nested), "Pack is missing pack.mcmeta at its root");
  EXPECT_EQ(check(ContentKind::mod, put_zip(folder / "empty.jar", {})), "Empty content archive");
  EXPECT_EQ(check(ContentKind::mod, put_file(folder / "text.jar", "text")),
            "Invalid content archive: Not a zip archive");
  // Both words have seven letters, so the archive's offsets still hold and just the checksum is
  // wrong. The damage sits in the last entry, which shows that the reading goes through to the
  // end.
  EXPECT_EQ(check(ContentKind::mod, put_file(folder / "bad.jar", replace_all(file_text(nested), "payload", "damaged"))),
            "CRC error");
}

TEST(ContentKind, AStampFollowsItsOwnFolderAndTheManifest) {
  const Sandbox directory;
  const auto instance = new_instance("A", directory.path());
  const auto empty = snapshot_content_stamps(instance);

  put_file(directory / "mods/a.jar", "");
  const auto with_mod = snapshot_content_stamps(instance);
  EXPECT_NE(with_mod.at(ContentKind::mod), empty.at(ContentKind::mod));
  EXPECT_EQ(with_mod.at(ContentKind::shader), empty.at(ContentKind::shader));

  // The manifest is part of the stamp of every kind, so the shaders' stamp changes although their
  // folder did not.
  put_file(directory / content_manifest_name, "[]");
  EXPECT_NE(snapshot_content_stamps(instance).at(ContentKind::shader), empty.at(ContentKind::shader));
}

}  // namespace
}  // namespace velmor
