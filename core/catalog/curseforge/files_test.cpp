/*
 * Checks how CurseForge ids are parsed, which files are refused and with what message, and how an
 * accepted file maps to a Version. The file cases start from one valid record and change only what
 * they are about.
 */
#include "catalog/curseforge/files.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using curseforge::File;

// Forty hex digits in upper case, so the tests also show that the letter case is accepted and
// kept.
const std::string sha1(40, 'A');

// The order of the hashes matters: the checks below remove the last entry to lose the SHA-1, and
// relabel the first to get a malformed one.
File sound_file() {
  return {.id = 7,
          .mod_id = 5,
          .game_id = 432,
          .file_name = "a.jar",
          .hashes = {{"md5", 2}, {sha1, 1}},
          .is_available = true};
}

TEST(CurseForgeId, IsAPositiveNumberWithOrWithoutItsPrefix) {
  for (const auto* id : {"cf:123", "123", "+123"}) EXPECT_EQ(must(parse_curseforge_id(id)), 123);
  // The last number is 2^64, one more than 64 bits can hold.
  for (const auto* id : {"CF:123", "cf:", "", "-1", "1/2", "cf:0", "18446744073709551616"}) {
    EXPECT_EQ(outcome(parse_curseforge_id(id)), "Invalid CurseForge ID") << id;
  }
}

TEST(CurseForgeFile, IsCheckedBeforeUse) {
  // Each change is made to a fresh copy, so it is the only fault that validation can find.
  const auto verdict = [](auto change) {
    auto file = sound_file();
    change(file);
    return outcome(curseforge_file_to_version(file));
  };
  EXPECT_EQ(verdict([](File& file) { file.game_id = 1; }), "Invalid Minecraft file from CurseForge: a.jar (file 7)");
  EXPECT_EQ(verdict([](File& file) { file.is_available = false; }), "CurseForge file a.jar (file 7) is unavailable");
  EXPECT_EQ(verdict([](File& file) { file.file_name = "mods/a.jar"; }), "Invalid CurseForge filename");
  // Windows reserves CON as a device name, even with an extension.
  EXPECT_EQ(verdict([](File& file) { file.file_name = "CON.jar"; }), "Invalid portable artifact path: \"CON.jar\"");
  EXPECT_EQ(verdict([](File& file) { file.hashes.pop_back(); }), "CurseForge file has no SHA-1 checksum");
  EXPECT_EQ(verdict([](File& file) { file.hashes.front().algo = 1; }), "Invalid CurseForge checksum");

  auto archived = sound_file();
  archived.is_available = false;
  archived.file_status = 8;
  EXPECT_EQ(outcome(validate_curseforge_file(archived)), "ok");
}

TEST(CurseForgeFile, BecomesAVersion) {
  auto file = sound_file();
  file.game_versions = {"1.20.1", "Forge", "fabric", "NeoForge", "Client"};
  // Relations 1 and 6 have no counterpart and must vanish, which leaves projects 12 and 13.
  file.dependencies = {{11, 1}, {12, 3}, {13, 5}, {14, 6}};
  file.release_type = 3;

  const auto version = must(curseforge_file_to_version(file));
  EXPECT_EQ(version.loaders, (std::vector<std::string>{"forge", "neoforge"}));
  EXPECT_EQ(version.dependencies, (std::vector<Dependency>{{"cf:12", {}, "required"}, {"cf:13", {}, "incompatible"}}));
  EXPECT_EQ(version.files, (std::vector<Artifact>{{.filename = "a.jar", .hashes = {{"sha1", sha1}}, .primary = true}}));
  EXPECT_EQ(version.version_type, "alpha");
}

TEST(CurseForgeClass, NamesAContentFolderUnlessItIsNoContent) {
  EXPECT_EQ(must(curseforge_class_folder({.class_id = 6552})), "shaderpacks");
  // 4471 is the class of modpacks, which has a number but no content folder.
  EXPECT_EQ(outcome(curseforge_class_folder({.class_id = 4471, .name = "Big"})),
            "Unsupported project type in pack: Big");
}

}  // namespace
}  // namespace velmor
