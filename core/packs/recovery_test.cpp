/*
 * Lays out in a sandbox what a killed pack install or version switch leaves on disk, runs
 * recover_pack_installs over it, and checks the library, the journals and the folders afterwards.
 * The first fixture prepares a journal and a folder already moved into place, the switch tests
 * write journals for instances that exist, and the last fixture builds folders that mostly have no
 * journal. Each request must be saved under the library's own data directory, since recovery looks
 * for journals from the library's root.
 */
#include "packs/recovery.h"

#include "base/digest.h"
#include "content/pack_base.h"
#include "instances/ownership.h"
#include "os/file.h"
#include "packs/journal.h"
#include "packs/staging.h"
#include "packs/version_switch.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

/// A new pack instance whose commit was cut off after its folder was moved into place.
class InterruptedCommit : public testing::Test {
 protected:
  void SetUp() override {
    // The empty update field sends this request to recover_new_instance instead of recover_switch.
    must(save_pack_request(data, {id, std::nullopt, "Pack", {PackSource::modrinth, "v"}, {}, {}}));
    // Recovery accepts the profile only if its directory is "games" plus the id, so the folder is
    // named by the id and not by "Pack".
    profile = new_instance("Pack", data / "games" / id.text());
    profile.id = id;
    profile.game_version = "1.21.1";
    profile.pack = PackOrigin{.name = "Pack"};
    must(save_pack_profile(data, profile));
    // Writing a file also creates the target folder, without which recovery would leave the
    // install pending. The owner marker is left to the tests.
    put_file(profile.directory / "options.txt", "fov:90");
    put_file(data / "games" / (pack_staging_prefix(id) + "left"), "");  // a file of that name is not a staging folder
    // Recovery by journal matches only the prefix, so this folder goes although it lacks the
    // ".tmp" that the sweep of abandoned folders asks for.
    must(os::create_directories(data / "games" / (pack_staging_prefix(id) + "abc123")));
  }

  // Loads the library from disk on each call, as a start does, so a second call sees only what the
  // first one saved. A failure comes back as its text, to be compared like a success.
  std::string recovered() {
    auto library = must(InstanceLibrary::load(data));
    const auto done = recover_pack_installs(library);
    return done ? fmt::format("{} instances", library.instances().size()) : done.error().text();
  }

  const Sandbox sandbox;
  const Path data = sandbox / "data";
  const Uuid id = Uuid::random();
  Instance profile;
};

TEST_F(InterruptedCommit, StoresTheMovedInstance) {
  // The marker must hold exactly the id, or recovery refuses to store the instance.
  must(write_owner_marker(profile.directory, id));
  EXPECT_EQ(recovered(), "1 instances");
  EXPECT_EQ(names_in(data / "games"), (std::vector<std::string>{pack_staging_prefix(id) + "left", id.text()}));
  EXPECT_FALSE(os::is_directory(must(pack_install_dir(data, id))));
  // With the journal gone, a second start must neither store the instance again nor lose it.
  EXPECT_EQ(recovered(), "1 instances");
}

TEST_F(InterruptedCommit, RefusesAFolderThatIsNotQuiteItsOwn) {
  // The owner is compared as a whole string, so one added newline is enough to make the folder
  // another's.
  put_file(profile.directory / owner_marker_name, id.text() + "\n");
  EXPECT_THAT(recovered(),
              testing::AllOf(testing::HasSubstr("is damaged. The original file has been preserved"),
                             testing::EndsWith(": Invalid interrupted pack commit")));
  // The journal outlives the refusal, so a later start can still decide about this install.
  EXPECT_TRUE(os::is_file(must(pack_install_dir(data, id)) / pack_profile_file));
}

TEST_F(InterruptedCommit, StaysPendingBeforeTheMove) {
  // Without the target folder, recovery returns success before it reads the profile, but after it
  // has deleted the staging folders.
  must(os::remove_tree(profile.directory));
  EXPECT_EQ(recovered(), "0 instances");
  EXPECT_EQ(must(scan_pending_pack_installs(data)).size(), 1);
  EXPECT_EQ(names_in(data / "games"), (std::vector<std::string>{pack_staging_prefix(id) + "left"}));
}

TEST(SwitchJournal, RefusesAStagingNameOfAnotherInstall) {
  const Sandbox sandbox;
  const auto data = sandbox / "data";
  auto library = must(InstanceLibrary::load(data));
  auto instance = must(library.add_new_instance("Pack", "1.21.1"));
  instance.pack = PackOrigin{.name = "Pack"};
  must(library.replace_instance(instance));
  // An update that is present, even a default one, marks the request as a version switch.
  must(save_pack_request(data, {instance.id, Update{}, "Pack", {PackSource::modrinth, "v"}, {}, {}}));
  const auto journal = must(pack_install_dir(data, instance.id));

  // The first name has the prefix of another id. The second has the right prefix but a slash,
  // which would lead below a folder beside the instance.
  for (const auto& name : {pack_staging_prefix(Uuid::random()) + "abc", pack_staging_prefix(instance.id) + "a/b"}) {
    put_file(journal / pack_staging_file, must(json::write(name)));
    EXPECT_THAT(outcome(recover_pack_installs(library)), testing::EndsWith("Invalid update staging folder")) << name;
  }
  // Staging lies beside the instance directory, where recovery joins the journal's name to the
  // parent path.
  const auto staging = instance.directory.parent_path() / (pack_staging_prefix(instance.id) + "xyz");
  put_file(staging / "mods/a.jar", "a");
  put_file(journal / pack_staging_file, must(json::write(staging.filename().string())));
  EXPECT_EQ(outcome(recover_pack_installs(library)), "ok");
  EXPECT_FALSE(os::is_directory(staging));
  // Only the staging folder goes: a switch that was not committed keeps its request and stays
  // pending.
  EXPECT_TRUE(os::is_file(journal / pack_request_file));
}

TEST(SwitchJournal, AnInstanceOutOfReachWaitsWhileTheOthersRecover) {
  const Sandbox sandbox;
  const auto data = sandbox / "data";
  auto library = must(InstanceLibrary::load(data));
  std::vector<Instance> switched;
  const auto drive = sandbox / "drive";
  for (const auto* name : {"Away", "Here"}) {
    // "Away" lives on the pretended drive and "Here" inside the data directory, so renaming the
    // drive puts just one of them out of reach.
    auto instance = name == std::string_view("Away")
                        ? must(library.store_instance(new_instance(name, drive / name), Storing::new_instance))
                        : must(library.add_new_instance(name, "1.21.1"));
    instance.pack = PackOrigin{.name = name};
    switched.push_back(must(library.replace_instance(instance)));
    must(save_pack_request(data, {instance.id, Update{}, name, {PackSource::modrinth, "v"}, {}, {}}));
    auto updated = instance;
    updated.game_version = "1.21.4";
    // The receipt names 1.21.4 while the old folder is still in place, as after a kill before the
    // swap.
    put_file(must(pack_swap_receipt_path(instance, data)), must(json::write(Swap{Uuid::random(), updated})));
    put_file(instance.directory / "saves/World/level.dat", name);
  }
  const auto& away = switched[0];
  const auto& here = switched[1];
  // The first is on a drive that is not mounted, with the new version beside it.
  const auto staging = drive / (pack_staging_prefix(away.id) + "abc123.tmp");
  put_file(staging / "mods/new.jar", "new");
  // If the missing folder were taken for an undone switch, this name would lead recovery to delete
  // the staged version.
  put_file(must(pack_install_dir(data, away.id)) / pack_staging_file, must(json::write(staging.filename().string())));
  must(os::rename(drive, sandbox / "unmounted"));

  // An unreachable instance must count as success here, because a failure would end the loop over
  // the pending installs.
  must(recover_pack_installs(library));
  must(os::rename(sandbox / "unmounted", drive));
  EXPECT_TRUE(os::is_file(must(pack_swap_receipt_path(away, data))));
  EXPECT_TRUE(os::is_file(staging / "mods/new.jar"));
  EXPECT_FALSE(os::find_entry(must(pack_swap_receipt_path(here, data)))->has_value());
  // The old version number and the old world together show that the switch was undone and not
  // committed.
  EXPECT_EQ(must(library.find_instance(here.id)).game_version, "1.21.1");
  EXPECT_EQ(must(os::read_file(here.directory / "saves/World/level.dat")), "Here");
  // Both requests remain: one waits for its drive, the other was undone and can be resumed.
  EXPECT_EQ(must(scan_pending_pack_installs(data)).size(), 2);
}

/// What installs without a journal leave in "games" when they are killed, beside what only looks like it.
class AbandonedPackFolders : public testing::Test {
 protected:
  /// A folder as staging leaves it for install `id`, with two pack files.
  Path staged(std::string_view name, Uuid id) {
    const auto folder = data / "games" / name;
    put_file(folder / "mods/a.jar", "a");
    put_file(folder / "config/b.toml", "b");
    // The digests are of the very contents written above, "a" and "b", so a test that edits a file
    // makes it differ from this list.
    put_file(folder / pack_files_name,
             must(json::write(std::map<std::string, std::string>{{"mods/a.jar", hex_digest(Algorithm::sha512, "a")},
                                                                 {"config/b.toml", hex_digest(Algorithm::sha512, "b")}},
                              json::Style::compact)));
    put_file(folder / content_manifest_name, "[]");
    put_file(folder / pack_base_name, "[\"mods/a.jar\"]");
    must(write_owner_marker(folder, id));
    return folder;
  }
  /// The same, moved into place by an install that then never stored its record.
  Path unstored(Uuid id) {
    const auto folder = staged(id.text(), id);
    put_file(folder / unstored_marker_name, id.text());
    return folder;
  }

  const Sandbox sandbox;
  const Path data = sandbox / "data";
};

TEST_F(AbandonedPackFolders, GoOnlyWhenNoRecordCanNameThem) {
  auto library = must(InstanceLibrary::load(data));
  const auto stored = must(library.add_new_instance("Mine", "1.21.1"));
  const auto games = data / "games";
  const auto id = Uuid::random();
  // The second folder carries the id of a stored instance and still goes, since a staging folder
  // is spared only by a journal.
  std::vector<Path> removed{staged(pack_staging_prefix(id) + "Ab3dE9.tmp", id),
                            staged(pack_staging_prefix(stored.id) + "000000.tmp", stored.id)};
  // Half a staging folder, with no marker or list, goes too: its name alone decides.
  put_file(games / (pack_staging_prefix(id) + "zzzzzz.tmp/mods/half.jar"), "half");
  removed.push_back(games / (pack_staging_prefix(id) + "zzzzzz.tmp"));

  std::vector<Path> kept{stored.directory};
  // Named unlike a staging folder, or a file.
  kept.push_back(staged(pack_staging_prefix(id) + "Ab3dE.tmp", id));
  // This name lacks the ending, and the one before it has five characters where staging gives six.
  kept.push_back(staged(pack_staging_prefix(id) + "Ab3dE9", id));
  put_file(games / (pack_staging_prefix(id) + "Ab3dE8.tmp"), "");
  kept.push_back(games / (pack_staging_prefix(id) + "Ab3dE8.tmp"));
  const auto upper = Uuid::random();
  auto shouted = upper.text();
  // The unsigned parameter matters, as toupper is undefined for negative values other than EOF.
  std::ranges::transform(shouted, shouted.begin(), [](unsigned char letter) { return std::toupper(letter); });
  kept.push_back(staged(shouted, upper));
  put_file(kept.back() / unstored_marker_name, upper.text());
  // Exactly as staged, marked as unstored or not: an install cut short, or one whose record was lost, perhaps stored
  // by a launcher that took the mark away only after saving the library.
  kept.push_back(unstored(Uuid::random()));
  const auto lost = Uuid::random();
  kept.push_back(staged(lost.text(), lost));
  // Played in, changed, short of a pack file, owned by another, or marked for another.
  const auto with = [&](auto change) {
    // Each case starts from a fresh folder with its own id, so it differs from an unstored install
    // in one change only.
    const auto folder = unstored(Uuid::random());
    change(folder);
    kept.push_back(folder);
  };
  with([](const Path& folder) { put_file(folder / "logs/latest.log", "played"); });
  with([](const Path& folder) { put_file(folder / "saves/World/level.dat", "world"); });
  with([](const Path& folder) { put_file(folder / "config/b.toml", "edited"); });
  with([](const Path& folder) { must(os::remove_file(folder / "mods/a.jar")); });
  with([](const Path& folder) { must(os::remove_file(folder / pack_files_name)); });
  with([](const Path& folder) { put_file(folder / owner_marker_name, Uuid::random().text()); });
  with([&](const Path& folder) { must(os::create_symbolic_link(sandbox / "elsewhere", folder / "mods/link.jar")); });
  with([](const Path& folder) { put_file(folder / unstored_marker_name, Uuid::random().text()); });
  with([](const Path& folder) { put_file(folder / unstored_marker_name, folder.filename().string() + "\n"); });
  // A new instance of no pack whose record was never stored, empty but for its marks, and one played in since.
  const auto plain = [&](std::string_view played) {
    // Hides the outer id, so that each call makes a folder of its own.
    const auto id = Uuid::random();
    const auto folder = games / id.text();
    must(os::create_directories(folder / "mods"));
    must(write_owner_marker(folder, id));
    put_file(folder / unstored_marker_name, id.text());
    if (!played.empty()) put_file(folder / played, "played");
    return folder;
  };
  kept.push_back(plain(""));
  kept.push_back(plain("options.txt"));
  // A stored instance still marked, as when the mark's removal was cut short, and an install whose journal decides.
  auto unplayed = new_instance("Unplayed", Path());
  // The folder is named by the instance's id, so the instance has to exist before its directory
  // can be set.
  unplayed.directory = unstored(unplayed.id);
  kept.push_back(must(library.store_instance(unplayed, Storing::new_instance)).directory);
  const auto journaled = Uuid::random();
  // No profile is saved with this request, so its recovery leaves it pending, and the sweep then
  // spares the folder because the journal exists.
  must(save_pack_request(data, {journaled, std::nullopt, "Pack", {PackSource::modrinth, "v"}, {}, {}}));
  kept.push_back(unstored(journaled));

  must(recover_pack_installs(library));
  for (const auto& path : removed) EXPECT_FALSE(os::find_entry(path)->has_value()) << path;
  for (const auto& path : kept) EXPECT_TRUE(os::find_entry(path)->has_value()) << path;
  // For a stored instance the sweep removes the mark alone and leaves the folder.
  EXPECT_FALSE(os::find_entry(unplayed.directory / unstored_marker_name)->has_value());
  // Equal counts also catch an entry that is in neither list.
  EXPECT_EQ(names_in(games).size(), kept.size());
  // Just "Mine" and "Unplayed": no leftover may turn into an instance.
  EXPECT_EQ(library.instances().size(), 2);
}

}  // namespace
}  // namespace velmor
