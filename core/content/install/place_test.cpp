/*
 * Runs placement and the launch check on real files in a sandbox, then compares folder names,
 * manifest records and error texts. The fixture stores a short text as an object, wraps it in a
 * release and places it, so a test only picks ids and file names. The instance, its folders and
 * the verification store live for one test, so what one step places is what the next step finds.
 */
#include "content/install/place.h"

#include <filesystem>

#include "content/install/launch_check.h"
#include "content/pack_base.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "net/verification.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::StartsWith;

class Placing : public testing::Test {
 protected:
  // The same game version and loader that `fetched` writes into its releases, so the launch check
  // accepts them until a test changes either side.
  Placing() {
    instance.game_version = "1.21.1";
    instance.loader = {Loader::Fabric, "0.16.0"};
  }

  /// A release called `id`, whose file holds that text.
  InstallFile fetched(const std::string& id, const std::string& name) {
    // The id is also the file's text: `fetched("a", "x.jar")` stores the text "a", so a test makes
    // an equal file by writing "a" itself.
    const auto object = must(import_file_into_store(data, put_file(home / "download", id)));
    // The store names an object by its digest, so the file name serves as the expected SHA-512.
    const auto sha512 = object.filename().string();
    const Version release{id, "project-" + id, id, "1", {"1.21.1"}, {"fabric"}, {{name, "", {{"sha512", sha512}}}}};
    return {release, name, sha512, object};
  }

  Result<std::size_t> place(const std::vector<InstallFile>& files, std::optional<std::string_view> selected = "a") {
    return place_mod_files({instance, ContentKind::mod, data, verification}, files, selected);
  }

  SharedFile record(std::string_view path) {
    const auto manifest = must(read_content_manifest(instance));
    const auto* entry = find_manifest_entry(manifest, path);
    return entry ? *entry : throw std::runtime_error("no such record");
  }

  // Each call has its own cache over the shared store, so `files_read` tells what this check alone
  // hashed.
  std::string check_for_launch() {
    VerificationCache run(verification, Verify::changed_files);
    ContentDownloads downloads(data, net);
    const auto checked = verify_instance_content_for_launch(instance, run, net, downloads);
    files_read = run.hashed();
    return outcome(checked);
  }

  // Members are initialised in the order of declaration, and the later ones build on `home` and
  // `data`, so these two must stay in front.
  Sandbox home;
  Path data = home / "data";
  Path mods = home / "game/mods";
  Instance instance = new_instance("A", home / "game");
  VerificationStore verification{data};
  NetClient net;
  std::uint64_t files_read = 0;
};

TEST_F(Placing, AFailureAtTheThirdFileLeavesEverythingAsItWas) {
  must(place({fetched("old", "old.jar")}));
  const auto manifest = file_text(instance.directory / content_manifest_name);

  const std::vector files{fetched("a", "a.jar"), fetched("b", "b.jar"), fetched("c", "c.jar")};
  // The object changes after its digest was taken, so the third file fails while the two before it
  // are good.
  put_file(files[2].object, "damaged");
  EXPECT_EQ(outcome(place(files, "old")), "Installed content checksum mismatch: mods/c.jar");
  EXPECT_THAT(names_in(mods), ElementsAre("old.jar"));
  EXPECT_EQ(file_text(instance.directory / content_manifest_name), manifest);
}

TEST_F(Placing, RefusesClashesInAnyLetterCase) {
  put_file(mods / "other.jar", "other bytes");
  // Holds the same bytes as the requested `off.jar`, so the refusal comes from the disabled twin
  // and not from different content.
  put_file(mods / "Off.jar.disabled", "a");
  put_file(instance.directory / pack_base_name, R"(["mods/bundled.jar"])");
  instance.pack.emplace();

  for (const auto& [name, refusal] : std::map<std::string, std::string>{
           {"FIRST.jar", "Selected mods use the same filename: FIRST.jar"},
           {"Other.jar", "A different Other.jar already exists; remove it before installing"},
           {"off.jar", "off.jar is disabled; enable or remove it first"},
           {"Bundled.jar", "This filename belongs to the modpack"},
           {"../escape.jar", "Invalid portable artifact path: \"../escape.jar\""}}) {
    EXPECT_THAT(outcome(place({fetched("b", "first.jar"), fetched("a", name)})), StartsWith(refusal));
  }
  EXPECT_THAT(names_in(mods), ElementsAre("Off.jar.disabled", "other.jar"));
  // There is no manifest here: a refused request records nothing.
  EXPECT_THAT(names_in(instance.directory), ElementsAre(pack_base_name, "mods"));
}

TEST_F(Placing, AdoptsEqualFilesAndPromotesAChosenDependency) {
  put_file(mods / "example.jar", "a");
  // Differs from the requested `b.jar` only in case and holds other bytes; the exact spelling must
  // win over it.
  put_file(mods / "B.jar", "not b");
  put_file(mods / "b.jar", "b");
  EXPECT_EQ(must(place({fetched("a", "Example.jar"), fetched("b", "b.jar"), fetched("c", "C.jar")})), 1u);
  EXPECT_EQ(record("mods/example.jar").version->id, "a");
  EXPECT_FALSE(record("mods/b.jar").dependency) << "the player put it there";
  EXPECT_TRUE(record("mods/C.jar").dependency);

  // A selection without files creates nothing, but turns the recorded dependency into a chosen
  // mod.
  EXPECT_EQ(must(place({}, "c")), 0u);
  EXPECT_FALSE(record("mods/C.jar").dependency);

  EXPECT_EQ(must(place({fetched("d", "D.jar")}, std::nullopt)), 1u);
  EXPECT_FALSE(record("mods/D.jar").dependency) << "nothing was chosen, so nothing was brought along";
}

TEST_F(Placing, TheLaunchCheckReadsOnlyWhatChanged) {
  must(place({fetched("a", "A.jar"), fetched("b", "b.jar"), fetched("c", "c.jar")}));
  std::filesystem::remove(mods / "b.jar");
  // A disabled file may differ from its record: the check still passes, and hashes nothing.
  std::filesystem::rename(put_file(mods / "c.jar", "edited"), mods / "c.jar.disabled");
  EXPECT_EQ(check_for_launch(), "ok");
  EXPECT_EQ(files_read, 0u);

  put_file(mods / "A.jar", "edited");
  EXPECT_EQ(check_for_launch(), "\"mods/A.jar\" was modified; remove and reinstall this mod");
}

TEST_F(Placing, TheLaunchCheckRefusesModsThatNoLongerSuit) {
  auto from_curseforge = fetched("cf:1", "a.jar");
  from_curseforge.release.environment = "server_only";
  must(place({from_curseforge}));
  EXPECT_EQ(check_for_launch(), "ok");

  instance.game_version = "1.20.1";
  EXPECT_EQ(check_for_launch(), "cf:1 is incompatible with Minecraft 1.20.1 / fabric");
  instance.loader = {};
  EXPECT_EQ(check_for_launch(), "Select and save a mod loader before installing mods");

  std::filesystem::remove(mods / "a.jar");
  std::filesystem::remove(from_curseforge.object);
  // The object is already gone, so this link leads nowhere. The loader is still empty, yet the
  // missing object is what gets reported, even for a disabled mod.
  std::filesystem::create_symlink(from_curseforge.object, mods / "a.jar.disabled");
  EXPECT_EQ(check_for_launch(), "Could not restore mods/a.jar: Shared mod content is missing; reinstall this mod");
}

}  // namespace
}  // namespace velmor
