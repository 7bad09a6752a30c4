/*
 * Runs pack switches and start-up recoveries on a directory tree in a sandbox, then checks the
 * files, the stored record and what lies beside the instance. The fixture builds an instance on v1
 * and snapshots it in `before`; stage() lays out another version and switch_to() hands it to
 * update_linked_modpack. After a refusal or a rollback the tree must equal the snapshot again,
 * with no backup or staging folder left. The recovery tests skip the switch: they arrange
 * directories and receipt by hand as they stand between its steps, then call recover_pack_update.
 * Cases that need a mount, an immutable file or a second file system skip themselves where the
 * machine offers none.
 */
#include "packs/version_switch.h"

#include "base/digest.h"
#include "content/manifest.h"
#include "instances/ownership.h"
#include "os/process.h"
#include "packs/journal.h"
#include "packs/user_files.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using Files = std::map<std::string, std::string>;

// The form in which both the pack's file list and the content manifest name a file's bytes in
// these tests.
std::string sha512(std::string_view bytes) { return hex_digest(Algorithm::sha512, bytes); }

/// Every file below `folder` with its bytes, links followed; names as the file system holds them.
Files tree(const Path& folder) {
  Files files;
  std::vector<Path> folders{folder};
  // Walks with a stack of its own. Only files make entries, so an empty folder, added or lost,
  // does not show in a comparison of two trees.
  while (!folders.empty()) {
    const auto current = folders.back();
    folders.pop_back();
    for (const auto& entry : must(os::list_directory(current))) {
      const auto path = current / entry.name;
      if (entry.type == os::FileType::directory) {
        folders.push_back(path);
      } else {
        // The key is relative to `folder`, so trees from different places compare equal, and
        // native() keeps bytes that are not valid UTF-8.
        files[path.lexically_relative(folder).native()] = must(os::read_file(path));
      }
    }
  }
  return files;
}

// Adds to what the folder holds: a file that the map does not name stays as it is.
Path put_files(const Path& folder, const Files& files) {
  for (const auto& [name, bytes] : files) put_file(folder / name, bytes);
  return folder;
}

/// Records of these files as they are, a disabled one under its enabled name.
std::string manifest_of(const Files& files, const std::vector<std::string>& paths) {
  // Each path must be a key of `files`, plain or with ".disabled", since the second lookup is used
  // unchecked. For the player's files "mods/old.jar" is no key, so the bytes come from
  // "mods/old.jar.disabled" while the record says "mods/old.jar". Records keep the order of
  // `paths`, on which the ElementsAre checks depend.
  ContentManifest manifest;
  for (const auto& path : paths) {
    const auto file = files.contains(path) ? files.find(path) : files.find(path + ".disabled");
    manifest.push_back({.path = path, .sha512 = sha512(file->second), .storage = "copy"});
  }
  return must(content_manifest_json(manifest));
}

/// The player's instance, on version 1 of a pack; the pack shipped config/a.toml, config/b.toml and two mods.
class Switch : public testing::Test {
 protected:
  void SetUp() override {
    auto created = must(library.lock()->add_new_instance("Pack", "1.21.1"));
    created.pack = PackOrigin{.project_id = "P", .release_id = "v1", .name = "Pack", .provider = "modrinth"};
    instance = must(library.lock()->replace_instance(created));
    put_files(instance.directory, player_files);
    // These digests decide what counts as the player's edit. config/a.toml holds "edited by me"
    // but is listed as "pack a", so it must survive a switch; config/b.toml holds exactly the
    // listed "pack b", so the new version may replace it.
    put_file(instance.directory / ".velmor-pack-files.json",
             must(json::write(Files{{"config/a.toml", sha512("pack a")},
                                    {"config/b.toml", sha512("pack b")},
                                    {"mods/pack.jar", sha512("pack jar")},
                                    {"mods/old.jar", sha512("old jar")}})));
    // mods/mine.jar has a record here but no entry in the pack's list above, which makes it a mod
    // the player added.
    put_file(instance.directory / content_manifest_name,
             manifest_of(player_files, {"mods/pack.jar", "mods/mine.jar", "mods/old.jar"}));
    // Taken last, so that the snapshot covers the two record files as well.
    before = tree(instance.directory);
  }

  /// Version 2 of the pack, staged beside the instance as the installer leaves it.
  StagedPack stage(const Files& files, std::optional<Path> parent = std::nullopt) {
    // Beside the instance by default, because the switch renames this folder into place and a
    // rename cannot cross file systems. One test passes another parent to make just that step
    // fail.
    auto staging = must(TemporaryDirectory::inside(parent.value_or(instance.directory.parent_path()),
                                                   pack_staging_prefix(instance.id)));
    put_files(staging.path(), files);
    // This folder becomes the instance directory, so it has to bring the marker that
    // check_ownership reads at the next switch.
    must(write_owner_marker(staging.path(), instance.id));
    // Built from version_two whatever `files` holds: the refusal cases stage one file or none, and
    // manifest_of could not find these two paths there.
    put_file(staging.path() / content_manifest_name, manifest_of(version_two, {"mods/pack.jar", "mods/new.jar"}));
    put_file(staging.path() / ".velmor-pack-files.json", "{}");
    // The copy keeps the id, by which the stored record is found, and the provider and project,
    // which check_same_pack compares.
    auto profile = instance;
    profile.game_version = "1.21.4";
    profile.pack->release_id = "v2";
    profile.pack->version = "2.0";
    return {profile, 8192, std::move(staging), nullptr};
  }

  // The staged pack is moved into the call and owns its folder, so a refused switch drops the
  // folder on return. The checks on leftovers() rely on that.
  Result<Instance> switch_to(const Files& files) {
    return update_linked_modpack(library, sandbox / "data", stage(files));
  }

  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& name : names_in(instance.directory.parent_path())) {
      // The instance directory is named after its id; any other name here is a backup or a staging
      // folder that was not cleaned up.
      if (name != instance.id.text()) names.push_back(name);
    }
    return names;
  }

  const Sandbox sandbox;
  // Must stay below `sandbox`: members are built in this order and destroyed in reverse, and the
  // library loads from a folder inside the sandbox.
  Guarded<InstanceLibrary> library{must(InstanceLibrary::load(sandbox / "data"))};
  Instance instance;
  Files before;

  // Picked to break careless copying. The region file starts with a zero byte, so its length of 8
  // is given; without it the string would end up empty. One config name has a byte that is not
  // UTF-8, a backslash and a colon. mods/old.jar is disabled, so its name on disk differs from its
  // name in the records.
  const Files player_files{
      {"saves/World/level.dat", "my level"},
      {"saves/World/region/r.0.0.mca", std::string("\0\1region", 8)},
      {"options.txt", "fov:90"},
      {"servers.dat", "my servers"},
      {"logs/latest.log", "log"},
      {"config/a.toml", "edited by me"},
      {"config/b.toml", "pack b"},
      {"config/caf\xe9 \\odd:name.cfg", "bytes"},
      {"mods/pack.jar", "pack jar"},
      {"mods/mine.jar", "my mod"},
      {"mods/old.jar.disabled", "old jar"},
  };
  // Overlaps the player's files on purpose: a file inside their world, their options, one config
  // they edited and one they did not, and a mod they left alone.
  const Files version_two{
      {"saves/World/pack-only.dat", "pack world"},
      {"options.txt", "pack options"},
      {"config/a.toml", "pack a v2"},
      {"config/b.toml", "pack b v2"},
      {"mods/pack.jar", "pack jar v2"},
      {"mods/new.jar", "new jar"},
  };
};

TEST_F(Switch, KeepsWhatThePlayerMadeByteForByte) {
  const auto updated = must(switch_to(version_two));

  // Starts from the new version and puts the player's files over it. pack-only.dat goes because a
  // world of the player's is carried whole, not merged with the pack's. config/b.toml and
  // mods/pack.jar are missing from the loop below: the player never changed them, so version 2
  // wins.
  auto expected = version_two;
  expected.erase("saves/World/pack-only.dat");
  for (const auto name : {"saves/World/level.dat",
                          "saves/World/region/r.0.0.mca",
                          "options.txt",
                          "servers.dat",
                          "logs/latest.log",
                          "config/a.toml",
                          "config/caf\xe9 \\odd:name.cfg",
                          "mods/mine.jar",
                          "mods/old.jar.disabled"}) {
    expected[name] = player_files.at(name);
  }
  auto found = tree(instance.directory);
  // A successful switch leaves its receipt in place, so the token can be read back and compared
  // with the one in the new directory.
  const auto receipt = json::read<Swap>(must(os::read_file(must(pack_swap_receipt_path(instance, sandbox / "data")))));
  EXPECT_EQ(found[".velmor-pack-revision"], receipt->token.text());
  EXPECT_EQ(found[".velmor-instance"], instance.id.text());
  // The launcher's own files are in neither map, so they come out before the comparison.
  for (const auto name :
       {".velmor-pack-revision", ".velmor-instance", ".velmor-pack-files.json", ".velmor-content.json"}) {
    found.erase(name);
  }
  EXPECT_EQ(found, expected);

  // The carried mods keep their records, the disabled one under its enabled name.
  std::vector<std::string> recorded;
  for (const auto& entry : must(read_content_manifest(updated))) recorded.push_back(entry.path);
  // Records of the new version come first, then the carried ones in their old order. mods/pack.jar
  // appears once, with the new version's record.
  EXPECT_THAT(recorded, testing::ElementsAre("mods/pack.jar", "mods/new.jar", "mods/mine.jar", "mods/old.jar"));

  EXPECT_EQ(updated.game_version, "1.21.4");
  // The memory figure comes from the staged pack and not from its profile. The name is the stored
  // one, since the new record starts as a copy of the old.
  EXPECT_EQ(updated.recommended_memory_mb, 8192);
  EXPECT_EQ(updated.name, instance.name);
  EXPECT_EQ(must(library.lock()->find_instance(instance.id)).pack->release_id, "v2");
  EXPECT_THAT(leftovers(), testing::IsEmpty());
}

// The manifest from SetUp still holds the digests of "my mod" and "old jar", so after these writes
// neither record fits its file. The files must cross over and the records must not.
TEST_F(Switch, CarriesARecordOnlyWithTheBytesItNames) {
  // Files of the player's that took the names of records they never had, enabled and disabled.
  put_file(instance.directory / "mods/mine.jar", "mine, put here by hand");
  put_file(instance.directory / "mods/old.jar.disabled", "another old jar");
  const auto updated = must(switch_to(version_two));

  std::vector<std::string> recorded;
  for (const auto& entry : must(read_content_manifest(updated))) recorded.push_back(entry.path);
  EXPECT_THAT(recorded, testing::ElementsAre("mods/pack.jar", "mods/new.jar"));
  EXPECT_EQ(file_text(updated.directory / "mods/mine.jar"), "mine, put here by hand");
  EXPECT_EQ(file_text(updated.directory / "mods/old.jar.disabled"), "another old jar");
}

TEST_F(Switch, RefusesAndLeavesTheInstanceAsItWas) {
  // Named ahead of the cases because the third message quotes it.
  const auto link = instance.directory / "config/elsewhere.cfg";
  struct Case {
    std::string name;
    Files version;
    std::string expected;
  };
  // The second case collides across the suffix: the pack ships mods/old.jar while the player has
  // only mods/old.jar.disabled, and the message names the file as it is on disk.
  const std::vector<Case> cases{
      {"added mod shipped",
       {{"mods/mine.jar", "pack's"}},
       "The new pack conflicts with your added or modified file \"mods/mine.jar\". Move it before changing versions."},
      {"disabled mod shipped",
       {{"mods/old.jar", "old jar v2"}},
       "The new pack conflicts with your added or modified file \"mods/old.jar.disabled\". Move it before changing "
       "versions."},
      {"a link",
       {},
       fmt::format("{} is a link of your own, which the launcher does not manage. Remove the link, or put the file it "
                   "leads to in its place, then try again",
                   link)},
  };
  for (const auto& [name, version, expected] : cases) {
    SCOPED_TRACE(name);
    // Made for its own case only, or the other two would be refused for the link and not for their
    // conflict.
    if (name == "a link") must(os::create_symbolic_link(sandbox / "outside", link));
    EXPECT_EQ(outcome(switch_to(version)), expected);
    // Has to go before tree() runs, which would try to read the link's target, a file this test
    // never creates. In the other cases there is no link, hence the ignored result.
    os::remove_file(link).ignore();
    EXPECT_EQ(tree(instance.directory), before);
    EXPECT_THAT(leftovers(), testing::IsEmpty());
    EXPECT_FALSE(os::find_entry(must(pack_swap_receipt_path(instance, sandbox / "data")))->has_value());
  }
  EXPECT_EQ(must(library.lock()->find_instance(instance.id)).pack->release_id, "v1");
}

TEST_F(Switch, RefusesWhileSomethingWorksInTheInstance) {
  // A working directory inside the instance is enough to make it count as in use. This refusal
  // comes late, when the receipt is already written, so the switch has to take it back itself.
  auto game = must(os::Process::start({.program = "/bin/sleep", .arguments = {"30"}, .directory = instance.directory}));
  EXPECT_EQ(outcome(switch_to(version_two)),
            "Stop the instance and finish its downloads before changing pack versions");
  must(game.kill());
  must(game.wait());
  EXPECT_EQ(tree(instance.directory), before);
  EXPECT_THAT(leftovers(), testing::IsEmpty());
  // Once the game has ended, the player can try again at once.
  EXPECT_FALSE(os::find_entry(must(pack_swap_receipt_path(instance, sandbox / "data")))->has_value());
  // Without a receipt, recovery returns at its first check and touches nothing.
  EXPECT_EQ(outcome(recover_pack_update(*library.lock(), instance)), "ok");
  EXPECT_EQ(tree(instance.directory), before);
}

TEST_F(Switch, WaitsForAnInterruptedModUpdate) {
  put_file(sandbox / "data/mod-updates" / (instance.id.text() + ".json"), "{}");
  EXPECT_EQ(outcome(switch_to(version_two)), "Restart the launcher to recover the previous mod update");
  EXPECT_EQ(tree(instance.directory), before);
}

TEST_F(Switch, ChecksThePackAndTheOwner) {
  auto other = stage(version_two);
  // Same provider, other project. The pack is compared before the owner marker, so the marker can
  // still be intact here.
  other.profile.pack->project_id = "Q";
  EXPECT_EQ(outcome(update_linked_modpack(library, sandbox / "data", std::move(other))),
            "Choose a version of the linked modpack");
  // The marker must equal the id byte for byte; one added line end is enough for a refusal.
  put_file(instance.directory / owner_marker_name, instance.id.text() + "\n");
  EXPECT_EQ(outcome(switch_to(version_two)), "Instance directory ownership changed");
  EXPECT_THAT(leftovers(), testing::IsEmpty());
}

TEST_F(Switch, RefusesADirectoryThatHoldsAMountPoint) {
  // Deleting the backup would empty whatever is mounted there. The mount lives in a namespace of its own, which this
  // test sees through the holder's root folder.
  const auto elsewhere = sandbox / "elsewhere";
  must(os::create_directories(elsewhere));
  // The echo tells the test that the mount is done. `exec` lets sleep take over the shell's
  // process, so the holder's id keeps leading to this namespace and kill() ends the right process.
  // A bind mount from the same file system keeps its device number, so comparing devices would not
  // reveal it.
  const auto script = fmt::format(
      "mount --bind {} {}/saves && echo mounted && exec sleep 30", elsewhere.native(), instance.directory.native());
  auto holder = os::Process::start({.program = "/usr/bin/unshare", .arguments = {"-rm", "sh", "-c", script}});
  if (!holder) GTEST_SKIP() << "no user namespaces here";
  std::string said;
  const auto hear = [&](std::string_view block) { said += block; };
  // Output is collected across blocks, since the word may arrive in pieces. The loop also ends
  // when nothing more can be read, as when the mount fails, and the check below it then skips the
  // test.
  while (!said.contains("mounted") && holder->read_output(1s, hear, hear)) {
  }
  if (!said.contains("mounted")) GTEST_SKIP() << "no user namespaces here";

  // relative_path() drops the leading slash. Without it the join would discard its left side:
  // "/proc/7/root" / "/tmp/x" is just "/tmp/x".
  const auto seen = Path(fmt::format("/proc/{}/root", holder->id())) / instance.directory.relative_path();
  EXPECT_EQ(outcome(check_switchable_directory(sandbox / "data", seen)), "Unmount saves before changing pack versions");
  // The same directory without the holder's view has no mount and passes, so the refusal above is
  // due to the mount alone.
  EXPECT_EQ(outcome(check_switchable_directory(sandbox / "data", instance.directory)), "ok");
  must(holder->kill());
  must(holder->wait());
}

/// Sets or clears the immutable flag, which stops even the superuser from deleting a file. False where the file
/// system has no such flag.
bool set_immutable(const Path& file, bool immutable) {
  // A chattr that cannot be started, cannot be waited for or exits with an error gives false, and
  // callers skip their test on that.
  auto chattr = os::Process::start({.program = "/usr/bin/chattr", .arguments = {immutable ? "+i" : "-i", file}});
  return chattr && chattr->wait().value_or(1) == 0;
}

TEST_F(Switch, FinishesAlthoughTheOldVersionCannotBeDeleted) {
  const auto locked = instance.directory / "logs/latest.log";
  if (!set_immutable(locked, true)) GTEST_SKIP() << "no immutable files here";
  // A backup that cannot be deleted does not fail the switch; delete_backup only reports it, so
  // the message has to be caught here.
  testing::internal::CaptureStderr();
  const auto switched = switch_to(version_two);
  const auto leftover = leftovers();
  auto said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome(switched), "ok");
  // The one leftover is the backup with the immutable log in it.
  EXPECT_EQ(leftover.size(), 1);
  EXPECT_EQ(must(library.lock()->find_instance(instance.id)).pack->release_id, "v2");
  EXPECT_THAT(said, testing::HasSubstr("Could not delete the previous modpack version"));
  EXPECT_EQ(must(os::read_file(instance.directory / "saves/World/level.dat")), "my level");
  // The next start, which finds the receipt of the finished switch, commits it again and starts all the same.
  testing::internal::CaptureStderr();
  const auto recovered = recover_pack_update(*library.lock(), instance);
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome(recovered), "ok");
  // The fallback is a value other than the expected one, so a failed recovery cannot pass for a
  // commit.
  EXPECT_EQ(recovered.value_or(SwapRecovery::none_or_restored), SwapRecovery::committed);
  EXPECT_THAT(said, testing::HasSubstr("Could not delete the previous modpack version"));
  // Else the sandbox could not be deleted either.
  set_immutable(locked, false);
  // After the switch `locked` names the new version's log, while the file that was made immutable
  // lies in the backup; the flag is cleared in both places.
  for (const auto& name : leftover) set_immutable(instance.directory.parent_path() / name / "logs/latest.log", false);
}

TEST_F(Switch, PutsTheOldVersionBackWhenTheNewOneCannotMoveIn) {
  // A staging folder on another file system cannot be renamed into place.
  const Path elsewhere("/dev/shm");
  // On one and the same file system the rename would succeed and there would be no failure to
  // test.
  if (!os::is_directory(elsewhere) ||
      must(os::file_info(elsewhere)).device == must(os::file_info(instance.directory)).device) {
    GTEST_SKIP() << "no second file system here";
  }
  // The old directory has already moved to the backup when the second rename fails, so this covers
  // the way back: backup renamed, parent synced, receipt removed.
  const auto switched = update_linked_modpack(library, sandbox / "data", stage(version_two, elsewhere));

  EXPECT_THAT(outcome(switched), testing::HasSubstr("os error"));
  EXPECT_EQ(tree(instance.directory), before);
  EXPECT_THAT(leftovers(), testing::IsEmpty());
  EXPECT_FALSE(os::find_entry(must(pack_swap_receipt_path(instance, sandbox / "data")))->has_value());
  EXPECT_EQ(must(library.lock()->find_instance(instance.id)).pack->release_id, "v1");
}

TEST_F(Switch, PutsTheOldVersionBackWhenItsRecordCannotBeStored) {
  // With the data directory immutable, the library cannot replace its file, while the journal folder and the folder
  // of the instance stay writable.
  must(os::create_directories(must(pack_install_dir(sandbox / "data", instance.id))));
  // The receipt's folder had to be made first: an immutable directory takes no new entries, though
  // its existing subfolders still do.
  if (!set_immutable(sandbox / "data", true)) GTEST_SKIP() << "no immutable folders here";
  // Both renames succeed and only storing the record fails, so the switch must move the new
  // version out again before the old one can return to its name.
  const auto switched = switch_to(version_two);
  set_immutable(sandbox / "data", false);

  EXPECT_THAT(outcome(switched), testing::HasSubstr("os error"));
  EXPECT_EQ(tree(instance.directory), before);
  EXPECT_THAT(leftovers(), testing::IsEmpty());
  EXPECT_FALSE(os::find_entry(must(pack_swap_receipt_path(instance, sandbox / "data")))->has_value());
  EXPECT_EQ(must(library.lock()->find_instance(instance.id)).pack->release_id, "v1");
}

/// The states that a switch passes through, as a crash would leave them, and what the next start makes of each.
class SwitchRecovery : public Switch {
 protected:
  // Each call draws a new token, so no revision file already on disk can match it by chance.
  Swap receipt_for(const Instance& profile) { return {Uuid::random(), profile}; }

  void write_receipt(const Swap& swap) {
    put_file(must(pack_swap_receipt_path(instance, sandbox / "data")), must(json::write(swap)));
  }
  Path backup_of(const Swap& swap) { return must(pack_backup_path(swap)); }
  bool has_receipt() { return os::is_file(must(pack_swap_receipt_path(instance, sandbox / "data"))); }
  std::string stored_release() { return *must(library.lock()->find_instance(instance.id)).pack->release_id; }
};

TEST_F(SwitchRecovery, RestoresTheOldVersionUntilTheNewOneIsInPlace) {
  auto profile = instance;
  // Makes a wrong commit visible: recovery would store this profile, and stored_release() would
  // then say "v2".
  profile.pack->release_id = "v2";
  const auto swap = receipt_for(profile);

  // Stopped after the receipt was written: nothing has moved.
  write_receipt(swap);
  EXPECT_EQ(must(recover_pack_update(*library.lock(), instance)), SwapRecovery::none_or_restored);
  EXPECT_FALSE(has_receipt());

  // Stopped between the two renames: the old directory waits in the backup.
  write_receipt(swap);
  must(os::rename(instance.directory, backup_of(swap)));
  // The swap is the same as before, so its token gives the same backup path. With a backup and no
  // directory, recovery renames the backup back.
  EXPECT_EQ(must(recover_pack_update(*library.lock(), instance)), SwapRecovery::none_or_restored);
  EXPECT_EQ(tree(instance.directory), before);
  EXPECT_FALSE(has_receipt());
  EXPECT_EQ(stored_release(), "v1");
}

TEST_F(SwitchRecovery, DropsTheReceiptOfADirectoryRemovedByHand) {
  auto profile = instance;
  profile.pack->release_id = "v2";
  write_receipt(receipt_for(profile));
  must(os::remove_tree(instance.directory));

  // The parent folder is still there, which sets this case apart from an unreachable drive: the
  // directory is really gone, and the receipt can go too.
  EXPECT_EQ(must(recover_pack_update(*library.lock(), instance)), SwapRecovery::none_or_restored);
  EXPECT_FALSE(has_receipt());
  EXPECT_FALSE(os::find_entry(instance.directory)->has_value());
  EXPECT_EQ(stored_release(), "v1");
}

TEST_F(SwitchRecovery, CommitsOnceTheNewVersionCarriesTheToken) {
  auto profile = instance;
  profile.pack->release_id = "v2";
  const auto swap = receipt_for(profile);
  write_receipt(swap);
  must(os::rename(instance.directory, backup_of(swap)));
  // Two files are enough for a new version here, as recovery looks only at the revision file. The
  // token is written without a line end because it is compared exactly.
  put_files(instance.directory, {{"options.txt", "fov:90"}, {".velmor-pack-revision", swap.token.text()}});

  EXPECT_EQ(must(recover_pack_update(*library.lock(), instance)), SwapRecovery::committed);
  EXPECT_EQ(stored_release(), "v2");
  // A commit deletes the backup but not the receipt, so the call below takes the same path with no
  // backup to delete.
  EXPECT_FALSE(os::find_entry(backup_of(swap))->has_value());
  // Repeating it after a second crash stores the same record again.
  EXPECT_EQ(must(recover_pack_update(*library.lock(), instance)), SwapRecovery::committed);
}

TEST_F(SwitchRecovery, LeavesWhatItCannotDecide) {
  auto profile = instance;
  const auto swap = receipt_for(profile);
  write_receipt(swap);

  // The drive of the instance is not mounted, so not even the folder that holds it is there: the receipt and the
  // backup must wait for it.
  const auto parent = instance.directory.parent_path();
  // Moving the parent hides the directory and its backup together. The receipt lies under the data
  // directory and can still be read.
  const auto away = sandbox / "unmounted";
  must(os::rename(parent, away));
  EXPECT_EQ(must(recover_pack_update(*library.lock(), instance)), SwapRecovery::unreachable);
  EXPECT_TRUE(has_receipt());
  must(os::rename(away, parent));

  // A token followed by a line end is not the token.
  must(os::create_directory(backup_of(swap)));
  put_file(instance.directory / ".velmor-pack-revision", swap.token.text() + "\n");
  // Backup and directory both exist and the token does not match, so neither can be taken for the
  // right one; recovery stops before it moves anything.
  EXPECT_EQ(outcome(recover_pack_update(*library.lock(), instance)),
            "Instance directory changed during update recovery");

  auto foreign = instance;
  foreign.id = Uuid::random();
  // Replaces the earlier receipt. The id is checked before the backup is looked at, so the backup
  // folder left from the previous case does not matter.
  write_receipt(receipt_for(foreign));
  EXPECT_EQ(outcome(recover_pack_update(*library.lock(), instance)), "Invalid pack update receipt");
  EXPECT_TRUE(has_receipt());
}

}  // namespace
}  // namespace velmor
