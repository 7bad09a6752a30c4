/*
 * Builds a small data directory for each test, lets the refresh, the inspection or the removal
 * loose on it, and compares the outcome with byte counts worked out by hand. The fixture puts
 * objects into the store and links or records them in instances, and the report must tell used
 * objects from unused ones. Asking for expired objects also writes marker files, so the order of
 * calls matters in the retention tests: a marker has to exist before its age can be changed. The
 * last two tests need no fixture and check how paths are sorted into categories and which archives
 * count as packs.
 */
#include <atomic>
#include <filesystem>

#include "base/digest.h"
#include "base/text.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/json_file.h"
#include "storage/inspection.h"
#include "storage/report.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// Never asks for a stop: the empty result is the success that lets the work go on.
const StopCheck go_on = [] { return Result<>(); };

std::string upper_case(std::string text) {
  // `std::toupper` needs a value that fits an unsigned char; a negative `char` passed straight in
  // would be undefined behaviour.
  for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// GoogleTest builds a new fixture for each test, so the objects, markers and stored report of one
// test do not reach the next.
class Storage : public testing::Test {
 protected:
  Storage() {
    std::filesystem::create_directories(data);
    // The tests hold on to the instances they add.
    instances.reserve(8);
  }

  /// An object of the store, which the catalogue could hand out again unless `fetchable` is false.
  std::string stored(std::string_view bytes, bool fetchable = true) {
    // Each call overwrites the same picked file. What the tests pass around afterwards is the
    // object's file name, its SHA-512 in hex.
    const auto object = must(import_file_into_store(data, put_file(home / "picked", bytes)));
    const auto name = object.filename().string();
    // Without a source an object is no candidate among the mods, however unused it is.
    if (fetchable) must(save_mod_source(data, name, ModrinthSource{"P", "V"}));
    return name;
  }
  Path object(std::string_view name) { return must(sha512_object_path(data, name)); }

  // The returned reference holds while the vector keeps its capacity; an instance beyond the
  // reserved number could move the others and leave earlier references dangling.
  Instance& add_instance(const Path& directory) {
    instances.push_back(new_instance("Instance " + std::to_string(instances.size()), directory));
    std::filesystem::create_directories(directory);
    return instances.back();
  }
  void link_into(const Instance& instance, std::string_view name, std::string_view file) {
    std::filesystem::create_directories(instance.directory / "mods");
    // A hard link is a second name of the same file, which is enough to mark the object as used
    // without any record of it.
    must(os::create_hard_link(object(name), instance.directory / "mods" / file));
  }

  Report refresh() { return must(refresh_storage_report(data, instances, go_on)); }
  // Also writes and removes markers, so even a call whose result is ignored changes what a later
  // one finds.
  std::vector<std::string> expired(std::uint32_t days) {
    return must(refresh_storage_inspection(data, instances, days, go_on));
  }

  // Members are initialised in the order they are declared, and `data` is built from `home`.
  Sandbox home;
  Path data = home / "data";
  std::vector<Instance> instances;
};

// The 1000 bytes have one name in the store and three in instances: two hard links and a symbolic
// link. They count once in the total, once as shared in each of the three instances, and three
// times as saved.
TEST_F(Storage, CountsASharedFileOnceAndEachLinkAsSaved) {
  const auto mod = stored(std::string(1000, 'm'), false);
  auto& first = add_instance(data / "games/first");
  auto& second = add_instance(data / "games/second");
  auto& outside = add_instance(home / "elsewhere");
  link_into(first, mod, "a.jar");
  link_into(second, mod, "a.jar");
  put_file(first.directory / "options.txt", "fov:1");
  std::filesystem::create_directories(outside.directory / "mods");
  std::filesystem::create_symlink(object(mod), outside.directory / "mods/a.jar");
  // A link to a file outside the store adds nothing: the total expected below has no room for it.
  std::filesystem::create_symlink(home / "picked", outside.directory / "mods/foreign.jar");
  // Two private files that are one file: counted once, for the instance met first, though its name lies deeper.
  put_file(first.directory / "saves/world.dat", "12345678");
  must(os::create_hard_link(first.directory / "saves/world.dat", second.directory / "world-link.dat"));
  put_file(data / "launcher-settings.json", "{}");
  // An object with no other name, met in the store and through a link.
  const auto single = stored(std::string(300, 's'), false);
  std::filesystem::create_symlink(object(single), first.directory / "mods/b.jar");

  const auto report = refresh();
  EXPECT_EQ(report.root, data);
  EXPECT_EQ(report.total_bytes, 1000 + 300 + 5 + 8 + 2);
  // Three links to the object of 1000 bytes and one to the object of 300. The hard link between
  // the two private files is not a saving of the store and is left out.
  EXPECT_EQ(report.shared_savings_bytes, 3 * 1000 + 300);
  EXPECT_EQ(report.categories,
            (std::map<std::string, std::uint64_t, std::less<>>{
                {"Instances", 5 + 8}, {"Launcher and other files", 2}, {"Shared downloads", 1000 + 300}}));
  const auto private_bytes = [&](const InstanceUsage& usage) { return usage.private_bytes; };
  ASSERT_EQ(report.instances.size(), 3u);
  EXPECT_EQ(report.instances[0].id, first.id);
  EXPECT_EQ(report.instances[0].shared_bytes, 1000u + 300u);
  EXPECT_EQ(report.instances[1].id, second.id);
  EXPECT_EQ(report.instances[1].shared_bytes, 1000u);
  EXPECT_EQ(report.instances[2].id, outside.id);
  EXPECT_EQ(report.instances[2].shared_bytes, 1000u);
  EXPECT_EQ(private_bytes(report.instances[0]), 5u + 8u);
  EXPECT_EQ(private_bytes(report.instances[1]), 0u);
  EXPECT_EQ(report.archives, CleanupPreview());
  EXPECT_EQ(report.mods, CleanupPreview());

  // An instance folder that is gone fails the whole refresh; it is not reported as an empty
  // instance.
  std::filesystem::remove_all(outside.directory);
  EXPECT_THAT(outcome(refresh_storage_report(data, instances, go_on)),
              HasSubstr(fmt::format("Cannot inspect {}: ", outside.directory)));
}

// The folder has no "games/" path below the data directory, so its 5 bytes get their category from
// belonging to an instance. In the usage at the end the private bytes come before the shared ones.
TEST_F(Storage, CountsAnInstanceOutsideTheDataDirectoryAsInstances) {
  put_file(data / "launcher-settings.json", "{}");
  const auto& outside = add_instance(home / "elsewhere");
  put_file(outside.directory / "options.txt", "fov:1");

  const auto report = refresh();
  EXPECT_EQ(report.categories,
            (std::map<std::string, std::uint64_t, std::less<>>{{"Instances", 5}, {"Launcher and other files", 2}}));
  EXPECT_EQ(report.instances.at(0), (InstanceUsage{outside.id, outside.name, 5, 0}));
}

// Apart from `unused`, each mod has one reason to be kept, which its variable names; `relinked`
// gets its reason only after the preview.
TEST_F(Storage, OffersOnlyUnusedObjectsThatCanComeBack) {
  auto& instance = add_instance(data / "games/one");
  const auto unused = stored("unused");
  const auto linked = stored("linked");
  const auto copied = stored("copied");
  const auto undoable = stored("undoable");
  const auto held = stored("held");
  const auto sourceless = stored("sourceless", false);
  const auto relinked = stored("relinked");
  // No source is saved for the pack and it is still offered, so archives are not held to the
  // condition that mods are.
  const auto pack =
      must(import_file_into_store(data,
                                  put_zip(home / "pack.mrpack",
                                          {{"modrinth.index.json",
                                            R"({"formatVersion":1,"game":"minecraft","name":"P","files":[],)"
                                            R"("dependencies":{"minecraft":"1.21.1"}})"}})))
          .filename()
          .string();
  link_into(instance, linked, "linked.jar");
  // A separate file with the same bytes, so no link leads to the object. The digest in the content
  // record is what keeps it.
  put_file(instance.directory / "mods/copied.jar", "copied");
  put_file(instance.directory / ".velmor-content.json", fmt::format(R"([{{"sha512":"{}","path":"x"}}])", copied));
  // A removal that can still be undone needs its object. The receipt has the digest in upper case,
  // which must match the lower-case name in the store.
  put_file(instance.directory / "resourcepacks/.removed" / (Uuid::random().text() + ".json"),
           fmt::format(R"({{"expire_with_toast":true,"filenames":[],"records":[{{"sha512":"{}"}}]}})",
                       upper_case(undoable)));
  // One that a start could not put back, whose receipt has a name of its own.
  put_file(instance.directory / "mods/.removed" / (Uuid::random().text() + ".held.json"),
           fmt::format(R"({{"expire_with_toast":true,"filenames":[],"records":[{{"sha512":"{}"}}]}})", held));

  const auto preview = must(inspect_storage(data, instances));
  EXPECT_THAT(preview.mods.candidates, UnorderedElementsAre(unused, relinked));
  EXPECT_EQ(preview.mods.bytes, std::string_view("unused").size() + std::string_view("relinked").size());
  EXPECT_THAT(preview.archives.candidates, ElementsAre(pack));

  // Linked after the preview, so the removal must look at the current state and not rely on the
  // earlier list.
  link_into(instance, relinked, "relinked.jar");
  const auto removed =
      must(remove_cached_objects(data,
                                 instances,
                                 CleanupKind::mods,
                                 {unused, linked, copied, undoable, held, sourceless, relinked, pack, unused}));
  // Six bytes, the length of "unused", and one object, although its name was chosen twice. The
  // other seven are passed over without a failure, `pack` because it is a candidate of the other
  // kind.
  EXPECT_EQ(removed, (CleanupOutcome{6, 1}));
  EXPECT_FALSE(os::is_file(object(unused)));
  for (const auto& kept : {linked, copied, undoable, held, sourceless, relinked, pack})
    EXPECT_TRUE(os::is_file(object(kept)));
}

// The modification time of a marker tells since when its object has been unused, so the test moves
// that time instead of waiting.
TEST_F(Storage, MarksCandidatesAndListsThemOnceTheirRetentionRanOut) {
  const auto mod = stored("mod");
  const auto markers = data / unused_markers_folder;
  put_file(markers / "notes.txt", "left alone");
  // A name of 128 hex digits looks like a marker, but no object has it, so the first refresh
  // removes it. `notes.txt` does not look like one and stays.
  put_file(markers / std::string(128, 'e'), "");

  EXPECT_THAT(expired(30), IsEmpty());
  EXPECT_THAT(names_in(markers), ElementsAre(mod, "notes.txt"));
  // Zero days accept the marker written a moment ago, which 30 days did not.
  EXPECT_THAT(expired(0), ElementsAre(mod));

  auto marker = must(os::File::open(markers / mod));
  // At 31 days the marker is too young for a retention of 90 and old enough for one of 30.
  must(marker.set_modified(WallClock::now() - std::chrono::days(31)));
  EXPECT_THAT(expired(90), IsEmpty());
  EXPECT_THAT(expired(30), ElementsAre(mod));
  // A time ahead of the clock must not turn into a huge age: seven days are not reached, while
  // zero days still list the object.
  must(marker.set_modified(WallClock::now() + std::chrono::days(1)));
  EXPECT_THAT(expired(7), IsEmpty());
  EXPECT_THAT(expired(0), ElementsAre(mod));

  // Used again: the marker goes with the next refresh, and its time starts afresh when it is unused once more.
  auto& instance = add_instance(data / "games/one");
  // The digest in this record is enough to make the object used; no file `mods/a.jar` is there.
  put_file(instance.directory / ".velmor-pack-files.json", fmt::format(R"({{"mods/a.jar":"{}"}})", mod));
  EXPECT_THAT(refresh().mods.candidates, IsEmpty());
  EXPECT_THAT(names_in(markers), ElementsAre("notes.txt"));

  // An empty list deletes nothing and is not a failure.
  EXPECT_EQ(must(delete_unused_objects(data, {}, &go_on)), CleanupOutcome());
}

TEST_F(Storage, NeverSelectsAnObjectThatTheStoreDidNotPutThere) {
  const auto mod = stored("mod");
  const auto path = object(mod);
  // The bytes and the folder are right, but the store does not give upper-case names, so the file
  // is no candidate.
  std::filesystem::rename(path, path.parent_path() / upper_case(mod));
  // A proper digest with a saved source, but in a folder picked by hand and not the one `object`
  // would lead to.
  const auto elsewhere = data / store_objects_folder / "00" / hex_digest(Algorithm::sha512, "other");
  put_file(elsewhere, "other");
  must(save_mod_source(data, elsewhere.filename().string(), ModrinthSource{"P", "V"}));

  EXPECT_THAT(refresh().mods.candidates, IsEmpty());
  EXPECT_THAT(expired(0), IsEmpty());
}

// A leftover goes only if its name is ".tmp" with six letters or digits and it is old enough. Each
// of the two files that stay fails one of these conditions.
TEST_F(Storage, RemovesWhatADownloadCutShortLeftInTheStoreOnceItIsOld) {
  const auto mod = stored("mod");
  const auto folder = object(mod).parent_path();
  // Measured before the leftovers exist, so that the comparison at the end depends on them alone.
  const auto shared_before = refresh().categories.at("Shared downloads");
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  const auto left = put_file(folder / ".tmpAb3xY9", std::string(100, 'p'));
  const auto left_by_index = put_file(data / sha1_index_folder / ".tmp000000", "q");
  const auto written_now = put_file(folder / ".tmpWrite1", "r");
  const auto not_temporary = put_file(folder / ".tmpname.jar", "s");
  // `written_now` keeps its fresh time, as a file that a running download is still writing would
  // have.
  for (const auto& path : {left, left_by_index, not_temporary}) std::filesystem::last_write_time(path, old);

  const auto report = refresh();
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_FALSE(std::filesystem::exists(left_by_index));
  EXPECT_TRUE(std::filesystem::exists(written_now));
  EXPECT_TRUE(std::filesystem::exists(not_temporary));
  EXPECT_TRUE(os::is_file(object(mod)));
  // One byte each for `written_now` and `not_temporary`. The 101 bytes of the two removed files
  // are no longer in the report.
  EXPECT_EQ(report.categories.at("Shared downloads"), shared_before + 1 + 1);
}

TEST_F(Storage, APendingPackInstallPausesTheCleanup) {
  const auto mod = stored("mod");
  // Leaves a marker from before the pause, to show below that a paused refresh does not remove it.
  expired(0);
  auto& instance = add_instance(data / "games/one");
  // Cannot be parsed: a paused refresh gets through in spite of it, and once the pause is over the
  // same file makes the refresh fail.
  put_file(instance.directory / ".velmor-content.json", "not even JSON");
  put_file(data / "pack-installs" / Uuid::random().text() / "request.json", "{}");

  const auto report = refresh();
  EXPECT_TRUE(report.cleanup_paused);
  EXPECT_EQ(report.mods, CleanupPreview());
  EXPECT_THAT(expired(0), IsEmpty());
  EXPECT_TRUE(os::is_file(data / unused_markers_folder / mod));

  std::filesystem::remove_all(data / "pack-installs");
  EXPECT_THAT(outcome(refresh_storage_report(data, instances, go_on)), HasSubstr("expected"));
}

TEST_F(Storage, RemembersWhatItFoundOfAnObjectThatDidNotChange) {
  const auto pack =
      must(import_file_into_store(
               data,
               put_zip(home / "pack.zip",
                       {{"manifest.json",
                         R"({"minecraft":{"version":"1.21.1","modLoaders":[]},"manifestType":"minecraftModpack",)"
                         R"("manifestVersion":1,"name":" Pack ","files":[]})"}})))
          .filename()
          .string();
  // Stored under a name that its bytes do not match.
  const auto damaged = hex_digest(Algorithm::sha512, "expected");
  put_file(object(damaged), "damaged!");
  must(save_mod_source(data, damaged, ModrinthSource{"P", "V"}));

  EXPECT_THAT(refresh().archives.candidates, ElementsAre(pack));
  const auto inspections = load_storage_inspections(data);
  // A mismatch is remembered like any other finding.
  EXPECT_EQ(inspections.at(damaged).matches_hash, false);
  EXPECT_EQ(inspections.at(pack).pack, true);

  // Replaced in place by bytes that are no archive, with the same fingerprint: it is not opened again.
  const auto path = object(pack);
  const auto before = must(os::file_info(path));
  auto file = must(os::File::open_or_create(path));
  must(file.write(std::string(before.size, 'x')));
  // Set after the write, which changes the time itself. Size and time now equal those of the
  // remembered inspection, so the old answer still stands although the bytes are only "x".
  must(file.set_modified(before.modified));
  EXPECT_THAT(refresh().archives.candidates, ElementsAre(pack));
  // The automatic pass looks again before it deletes.
  EXPECT_THAT(expired(0), IsEmpty());
}

TEST_F(Storage, AStopAtAnyStepEndsTheRefreshInItsOwnWordsAndStoresNoReport) {
  stored("mod");
  link_into(add_instance(data / "instances/a"), stored("linked"), "linked.jar");
  put_file(data / "logs/latest.log", "line");
  // Stops one step later each time, until the refresh gets through.
  for (int allowed = 0;; ++allowed) {
    // The walk asks from several threads at once.
    std::atomic<int> steps = 0;
    const StopCheck stop_soon = [&]() -> Result<> {
      // With `allowed` at 2 the third question is refused, and so is each one after it. The count
      // starts again at zero in every round.
      if (++steps > allowed) return fail("Storage refresh deferred while Minecraft starts.");
      return {};
    };
    const auto refreshed = refresh_storage_report(data, instances, stop_soon);
    // The way out of the loop: the refresh asked no more than `allowed` times.
    if (refreshed) break;
    EXPECT_EQ(refreshed.error().text(), "Storage refresh deferred while Minecraft starts.") << allowed;
    // Holds for a stop at the very last question too, so the report is stored after that one.
    EXPECT_EQ(load_cached_storage_report(data), std::nullopt);
    // Markers of a stop during their upkeep stay; one before it leaves none.
    if (allowed == 3) {
      // Here the fourth question was refused, and the folder for the markers had not been created
      // yet.
      EXPECT_FALSE(os::is_directory(data / unused_markers_folder));
    }
  }
}

TEST_F(Storage, OffersTheStoredReportOnlyForItsOwnDataDirectory) {
  EXPECT_EQ(load_cached_storage_report(data), std::nullopt);
  const auto report = refresh();
  EXPECT_EQ(load_cached_storage_report(data), report);

  const auto file = data / "cache/storage/report-v1.json";
  const auto text = file_text(file);
  // Cuts off the closing brace to append one more member, which must not keep the report from
  // loading.
  put_file(file, text.substr(0, text.size() - 1) + R"(,"version":2})");
  EXPECT_EQ(load_cached_storage_report(data), report);
  // A renamed field, an instance with the id "7" and an unbalanced bracket each give no report, as
  // if none had been stored.
  for (const auto& [from, to] :
       {std::pair{R"("cleanupPaused":false)", R"("paused":false)"},
        {R"("instances":[])", R"("instances":[{"id":"7","name":"A","privateBytes":0,"sharedBytes":0}])"},
        {R"("categories":{)", R"("categories":[{)"}}) {
    // Starts from the intact text, so each damage is tested alone. If `from` were not in it,
    // `replace` would throw, so a case cannot pass without a change.
    auto changed = text;
    changed.replace(changed.find(from), std::string_view(from).size(), to);
    put_file(file, changed);
    EXPECT_EQ(load_cached_storage_report(data), std::nullopt) << to;
  }
  put_file(file, text);
  EXPECT_EQ(load_cached_storage_report(home / "copy"), std::nullopt);
}

// The match respects case and needs something below the folder: "Games/1/options.txt" and a bare
// "games" both fall to the last category.
TEST(StoragePaths, FallInTheCategoryOfTheirFolder) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"cache/content/sha512/ab/ab", "Shared downloads"},
      {"cache/content/mod-sources/ab/ab", "Shared downloads"},
      {"cache/libraries/org/x.jar", "Libraries"},
      {"cache/assets/objects/ab/ab", "Assets"},
      {"runtimes/java-21/bin/java", "Java runtimes"},
      {"games/1/options.txt", "Instances"},
      {"games", "Launcher and other files"},
      {"Games/1/options.txt", "Launcher and other files"},
      {"cache/metadata.json", "Launcher and other files"},
  };
  for (const auto& [path, category] : cases) EXPECT_EQ(classify_storage_path(path), category) << path;
}

TEST(StoragePackDetection, TakesWhatEitherCatalogueCouldInstall) {
  const Sandbox home;
  const std::string index =
      R"({"formatVersion":1,"game":"minecraft","name":"P","files":[],"dependencies":{"minecraft":"1.21.1"}})";
  // Differs from `index` only in its empty dependencies, so no Minecraft version can be read from
  // it.
  const std::string no_game = R"({"formatVersion":1,"game":"minecraft","name":"P","files":[],"dependencies":{}})";
  const auto manifest = [](std::string_view type, int version, std::string_view name) {
    return fmt::format(R"({{"minecraft":{{"version":"1.21.1","modLoaders":[]}},"manifestType":"{}",)"
                       R"("manifestVersion":{},"name":"{}","files":[]}})",
                       type,
                       version,
                       name);
  };
  const std::pair<std::vector<std::pair<std::string, std::string>>, bool> cases[] = {
      {{{"modrinth.index.json", index}}, true},
      {{{"modrinth.index.json", no_game}}, false},
      // An index that does not qualify leaves the decision to the manifest.
      {{{"modrinth.index.json", no_game}, {"manifest.json", manifest("minecraftModpack", 1, "Pack")}}, true},
      {{{"manifest.json", manifest("minecraftModpack", 1, " Pack ")}}, true},
      {{{"manifest.json", manifest("minecraftModpack", 1, " \t")}}, false},
      {{{"manifest.json", manifest("minecraftModpack", 2, "Pack")}}, false},
      {{{"manifest.json", manifest("resourcePack", 1, "Pack")}}, false},
      {{{"manifest.json", "not JSON"}}, false},
      {{{"pack.mcmeta", "{}"}}, false},
  };
  // Gives each archive a file name of its own.
  int n = 0;
  for (const auto& [entries, pack] : cases) {
    const auto path = put_zip(home / fmt::format("{}.zip", n++), entries);
    EXPECT_EQ(must(detect_pack_archive(path)), pack) << entries.front().second;
  }
  // A file that is no archive is answered with "no pack", while a file that is not there is a
  // failure.
  EXPECT_FALSE(must(detect_pack_archive(put_file(home / "plain.jar", "not an archive"))));
  EXPECT_FALSE(detect_pack_archive(home / "missing.zip").has_value());
}

}  // namespace
}  // namespace velmor
