/*
 * Checks the settings file from the outside: what loading makes of a missing, partial or invalid
 * file, and what a load followed by a write leaves on disk.
 */
#include "instances/settings.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

TEST(Settings, OnlyAMissingFileMeansAutomaticMemory) {
  const Sandbox data;
  EXPECT_EQ(must(load_launcher_settings(data.path())).memory_mode, MemoryMode::automatic);
  // Loading does not create the file it failed to find.
  EXPECT_TRUE(names_in(data.path()).empty());

  // The memory mode is left out and the Java versions stand out of order. After the round trip the
  // mode is spelled out as custom, null is still null, and 8 precedes 17, as the keys sort as
  // numbers and not as texts.
  put_file(data / "launcher-settings.json", R"({"cacheRetentionDays":null,"javaOverrides":{"17":"/b","8":"/a"}})");
  must(write_launcher_settings(data.path(), must(load_launcher_settings(data.path()))));
  const auto written = file_text(data / "launcher-settings.json");
  for (const auto* line :
       {R"("memoryMode": "custom")", R"("cacheRetentionDays": null)", "\"8\": \"/a\",\n    \"17\""}) {
    EXPECT_THAT(written, testing::HasSubstr(line));
  }
}

TEST(Settings, ABadFileIsReportedAndLeftAlone) {
  const Sandbox data;
  for (const auto& [text, expected] : {
           std::pair{R"({"updateChannel":"nightly"})",
                     "Launcher settings are invalid; the original file was preserved: "},
           {R"({"javaOverrides":{"abc":"/a"}})", "Launcher settings are invalid"},
           {R"({"cacheRetentionDays":14})", "Choose a supported retention period"},
           {R"({"javaOverrides":{"17":"java"}})", "Java overrides require"},
           {R"({"memoryMode":"auto","memoryMinMb":4096})", "Memory must satisfy"},
       }) {
    const auto path = put_file(data / "launcher-settings.json", text);
    // In the last case the minimum of 4096 exceeds the default maximum of 2048, which is refused
    // in the automatic mode as well.
    EXPECT_THAT(outcome(load_launcher_settings(data.path())), testing::StartsWith(expected));
    EXPECT_EQ(file_text(path), text);
  }
}

}  // namespace
}  // namespace velmor
