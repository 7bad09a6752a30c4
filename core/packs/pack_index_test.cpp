/*
 * Exercises pack reading and pack installs from the outside, comparing results and error texts as
 * plain strings. Loader and manifest cases run from small tables or JSON snippets, and the archive
 * cases write real ZIP files into a sandbox. The last two tests cover the renaming of
 * browser-style duplicate downloads and the progress object, whose pause and commit compete for
 * one token and whose byte counts are followed through a short transfer.
 */
#include "packs/pack_index.h"

#include "packs/manual_wait.h"
#include "packs/progress.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

// Flattens success and failure into one string, so that a table row can expect either. A vanilla
// result ends in a space because its loader version is empty.
std::string loader_of(const TextMap& dependencies) {
  const auto game = loader_from_pack_dependencies(dependencies);
  if (!game) return game.error().text();
  return fmt::format("{} {} {}", game->game_version, game->loader.name(), game->loader.version);
}

TEST(PackIndex, TurnsDependenciesIntoAGameAndALoader) {
  // Forge versions gain the game version as a prefix once: "47.2.0" and "1.20.1-47.2.0" both end
  // as the latter. NeoForge is prefixed for 1.20.1 but not for 1.21.1.
  for (const auto& [dependencies, expected] : std::vector<std::pair<TextMap, std::string>>{
           {{{"minecraft", "1.20.1"}, {"forge", "47.2.0"}}, "1.20.1 forge 1.20.1-47.2.0"},
           {{{"minecraft", "1.20.1"}, {"forge", "1.20.1-47.2.0"}}, "1.20.1 forge 1.20.1-47.2.0"},
           {{{"minecraft", "1.20.1"}, {"neoforge", "47.1.84"}}, "1.20.1 neoforge 1.20.1-47.1.84"},
           {{{"minecraft", "1.21.1"}, {"neoforge", "21.1.77"}}, "1.21.1 neoforge 21.1.77"},
           {{{"minecraft", "1.21.1"}, {"fabric-loader", "0.16.5"}}, "1.21.1 fabric 0.16.5"},
           {{{"minecraft", "1.21.1"}}, "1.21.1 vanilla "},
           {{{"minecraft", "1.20.4"}, {"quilt-loader", "0.24.0"}},
            "This pack needs an unsupported loader (supported: Fabric, Forge, NeoForge)"},
           {{{"forge", "47.2.0"}}, "Modpack has no Minecraft version"},
           {{{"minecraft", "1.21.1"}, {"forge", "1"}, {"fabric-loader", "2"}}, "Modpack specifies multiple loaders"},
       }) {
    EXPECT_EQ(loader_of(dependencies), expected);
  }
}

TEST(PackIndex, ReadsAndChecksACurseForgeManifest) {
  // `rest` lands after the "minecraft" object and before the closing brace, so it has to bring its
  // own leading comma. The doubled braces are literal ones for fmt.
  const auto manifest = [](std::string_view loaders, std::string_view rest = "") {
    return fmt::format(R"({{"manifestType":"minecraftModpack","manifestVersion":1,"name":"P","files":[],
                           "minecraft":{{"version":"1.20.1","modLoaders":[{}]}}{}}})",
                       loaders,
                       rest);
  };
  // Follows a manifest through parsing, validation and the shared dependency reader; the first
  // step to fail supplies the text.
  const auto checked = [](const std::string& text) -> std::string {
    const auto read = json::read<curseforge_pack::Manifest>(text);
    if (!read) return read.error().text();
    const auto map = validate_curseforge_manifest(*read);
    return map ? fmt::format("{} {}", read->overrides, loader_of(*map)) : map.error().text();
  };
  EXPECT_EQ(checked(manifest(R"({"id":"forge-47.2.0","primary":true})")), "overrides 1.20.1 forge 1.20.1-47.2.0");
  EXPECT_EQ(checked(manifest("")), "overrides 1.20.1 vanilla ");
  EXPECT_EQ(checked(manifest(R"({"id":"forge-"})")), "Pack loader has no version");
  EXPECT_EQ(checked(manifest(R"({"id":"quilt-0.26.0"})")),
            "Unsupported pack loader: \"quilt-0.26.0\". Project Velmor supports Fabric, Forge, and NeoForge.");
  // Even two identical entries are refused; duplicates are not merged into one.
  EXPECT_EQ(checked(manifest(R"({"id":"forge-1"},{"id":"forge-1"})")), "Modpack specifies multiple loaders");
  // The expected prefix is 30 characters long, so what follows it in the message is not compared.
  EXPECT_EQ(checked(manifest("", R"(,"overrides":"../up")")).substr(0, 30), "Invalid portable artifact path");
  // The default folder stands in for an absent key only; an explicit null is a parse error.
  EXPECT_THAT(checked(manifest("", R"(,"overrides":null)")), testing::HasSubstr("invalid type: null"));
}

TEST(PackIndex, BoundsTheArchiveBeforeReadingIt) {
  const Sandbox sandbox;
  std::vector<std::pair<std::string, std::string>> entries{{"pack/modrinth.index.json", "{}"}};
  const auto nested = put_zip(sandbox / "nested.mrpack", entries);
  // The archive reader says why: the index lies in a folder, not at the root.
  EXPECT_EQ(outcome(read_modrinth_index_from_file(nested)), "Modpack is missing modrinth.index.json: No such file");
  EXPECT_EQ(outcome(read_curseforge_manifest_from_file(nested)), "Modpack is missing manifest.json: No such file");

  // Comes on top of the entry already in the list, which makes 20,001, one past the limit. The
  // index still lies in a folder, so this message also shows that the count is checked before the
  // entry is looked up.
  for (std::size_t index = 0; index < max_pack_archive_entries; ++index)
    entries.emplace_back(fmt::format("{}", index), "");
  EXPECT_EQ(outcome(read_modrinth_index_from_file(put_zip(sandbox / "many.mrpack", entries))),
            "Modpack archive has too many entries");
}

TEST(ManualDownloads, StripsOneCopyCounter) {
  for (const auto& [name, expected] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"Pack (1).jar", "Pack.jar"},
           {"Pack (12).jar", "Pack.jar"},
           {"Pack (1) (2).jar", "Pack (1).jar"},
           {"notes.final (3).txt", "notes.final.txt"},
           {"x (4).", "x."},
           {"Pack(1).jar", std::nullopt},
           {"Pack ().jar", std::nullopt},
           {"Pack (1a).jar", std::nullopt},
           {"Pack (1)", std::nullopt},
       }) {
    EXPECT_EQ(strip_download_copy_suffix(name), expected) << name;
  }
}

TEST(PackProgress, APauseAndTheCommitExcludeEachOther) {
  std::vector<PackProgressEvent> sent;
  const auto progress = new_pack_progress(Uuid::random(), [&](PackProgressEvent event) { sent.push_back(event); });
  // Entering the saving stage takes the token out of its running state, so the pause that follows
  // finds nothing to stop.
  EXPECT_EQ(outcome(progress->enter_saving_stage()), "ok");
  EXPECT_FALSE(request_pause(progress->token()));

  const auto other = new_pack_progress(Uuid::random());
  EXPECT_TRUE(request_pause(other->token()));
  EXPECT_EQ(outcome(other->enter_saving_stage()), "Pack installation paused");

  progress->begin_transfer("Installing pack files", 2, 100);
  progress->report_file_bytes("a", 60);
  progress->report_file_bytes("a", 10);  // a restarted download counts nothing twice
  progress->finish_file("a", 60);
  progress->finish_file("b", 40);
  // The second finished file meets the announced count of 2, which forces an event out despite the
  // publish interval; the last event sent is therefore current.
  EXPECT_EQ(sent.back().verified_bytes, 100);
  EXPECT_EQ(sent.back().completed, 2);
  EXPECT_EQ(outcome(progress->adjust_total(40, 50)), "ok");
  // 100 - 40 + 50 gives 110. The adjustment sends no event of its own, so the snapshot is read
  // instead.
  EXPECT_EQ(progress->snapshot().total_bytes, 110);
  EXPECT_EQ(outcome(progress->adjust_total(200, 1)), "Invalid pack content size");

  auto event = progress->snapshot();
  event.phase = PackPhase::files;
  // The event stands at 100 verified bytes of 110. A checkpoint is kept only while it is ahead of
  // that and has the same total: 50 is already passed, and 999 belongs to another total.
  EXPECT_EQ(stamp_progress_bytes(event, Checkpoint{200, 110}).resume_checkpoint, (Checkpoint{200, 110}));
  EXPECT_EQ(stamp_progress_bytes(event, Checkpoint{50, 110}).resume_checkpoint, std::nullopt);
  EXPECT_EQ(stamp_progress_bytes(event, Checkpoint{200, 999}).resume_checkpoint, std::nullopt);
}

}  // namespace
}  // namespace velmor
