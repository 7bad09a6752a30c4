/*
 * Exercises the instance rules, the merging of JVM options and the memory advice. The first test
 * breaks one rule at a time and matches the start of the message, the second follows a preset and
 * a user's options through the merge, and the last pins the arithmetic of the heap sizes.
 */
#include "instances/validation.h"

#include "instances/memory.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::StartsWith;

TEST(Validation, RefusesEachBrokenRule) {
  // The name cases mark the limit in bytes: 120 letters pass, while 118 letters and a euro sign of
  // three bytes make 121. The name of blanks includes an ideographic space, which has to be
  // trimmed like an ordinary one.
  const std::pair<void (*)(Instance&), const char*> cases[] = {
      {[](Instance& it) { it.name = std::string(120, 'a'); }, "ok"},
      {[](Instance& it) { it.name = " \u3000"; }, "Name must"},
      {[](Instance& it) { it.name = std::string(118, 'a') + "€"; }, "Name must"},
      {[](Instance& it) { it.icon_url = "https://evil.test/a.png"; }, "Invalid instance icon URL"},
      {[](Instance& it) { it.game_version = ".."; }, "Invalid version identifier"},
      {[](Instance& it) {
         it.loader = {Loader::Fabric, "a/b"};
       },
       "Invalid version identifier"},
      {[](Instance& it) { it.directory = "games"; }, "Game directory must be absolute"},
      {[](Instance& it) { it.memory_min_mb = 255; }, "Memory must"},
      {[](Instance& it) { it.memory_max_mb = 511; }, "Memory must"},
      {[](Instance& it) { it.memory_max_mb = 262145; }, "Memory must"},
      {[](Instance& it) {
         // One below the smallest width, with the smallest height that is allowed.
         it.window = WindowConfig{319, 240};
       },
       "Window size must"},
      {[](Instance& it) { it.user_jvm_args = {"-Da\n-Db"}; }, "Each JVM argument"},
      {[](Instance& it) { it.preset_jvm_args = {"-XX:MaxRAMPercentage=50"}; }, "Launcher-managed"},
      {[](Instance& it) { it.user_jvm_args = {"-XX:Flags=my.flags"}; }, "External JVM flag files"},
      {[](Instance& it) { it.user_jvm_args = {"--add-opens"}; }, "Unsupported JVM option"},
      {[](Instance& it) {
         it.user_jvm_args = {"-XX:+UseG1GC", "-XX:+UseZGC"};
       },
       "Multiple garbage collectors"},
  };
  for (const auto& [change, expected] : cases) {
    // Made anew for each case, so that no change carries over into the next.
    auto instance = new_instance("A", "/games/a");
    change(instance);
    // Goes through the building of arguments, since the conflict of collectors is not found by
    // validate_instance.
    EXPECT_THAT(outcome(build_jvm_arguments(instance)), StartsWith(expected));
  }
}

TEST(Validation, AUserOptionReplacesThePresetsButOpensAddUp) {
  auto instance = new_instance("A", "/games/a");
  instance.preset_jvm_args = {"-XX:+UseG1GC", "-Dx=1", "--add-opens=a/b=ALL-UNNAMED"};
  // The minus option erases the preset's G1, which leaves ZGC as the only collector. The second
  // -Dx erases the first, while both --add-opens stay because their keys are the whole options.
  instance.user_jvm_args = {"-XX:-UseG1GC", "-XX:+UseZGC", "-Dx=2", "--add-opens=a/c=ALL-UNNAMED"};
  EXPECT_THAT(must(build_jvm_arguments(instance)),
              ElementsAre("--add-opens=a/b=ALL-UNNAMED",
                          "-XX:-UseG1GC",
                          "-XX:+UseZGC",
                          "-Dx=2",
                          "--add-opens=a/c=ALL-UNNAMED",
                          "-Xms512M",
                          "-Xmx2048M"));
}

TEST(Memory, AdviceLeavesTheSystemItsReserve) {
  const auto sizes = [](MemoryAdvice it) {
    return std::array{it.ceiling, it.comfortable_limit, it.minimum, it.maximum};
  };
  // A fifth of 16384, rounded up to whole steps, is 3328, which leaves 13056.
  EXPECT_THAT(sizes(compute_memory_advice(16384, {}, false)), ElementsAre(16384, 13056, 512, 2048));
  EXPECT_THAT(sizes(compute_memory_advice(16384, 6000, true)), ElementsAre(16384, 13056, 512, 6144));
  // A recommendation above the largest heap is ignored, not cut, so the modded default of 4096
  // applies.
  EXPECT_THAT(sizes(compute_memory_advice(16384, 300000, true)), ElementsAre(16384, 13056, 512, 4096));
  // A fifth would be 1024 here, so the least reserve of 2048 applies and halves the modded
  // default.
  EXPECT_THAT(sizes(compute_memory_advice(4096, {}, true)), ElementsAre(4096, 2048, 512, 2048));
  // The ceiling is rounded down to 7 steps. The reserve exceeds the total, so the maximum falls to
  // 256 and pulls the minimum down with it.
  EXPECT_THAT(sizes(compute_memory_advice(2000, {}, true)), ElementsAre(1792, 256, 256, 256));
}

}  // namespace
}  // namespace velmor
