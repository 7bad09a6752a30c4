/*
 * Checks how version profiles are read, with small literal profiles in place of real ones: library
 * paths, rules, argument expansion, the merge with a loader, shell words and Quick Play. JSON text
 * goes through `parsed`, the call under test returns a result, and `must` takes its value while
 * `outcome` takes its error text. Rules and arguments are judged for one fixed `platform`, so the
 * expected values hold for that machine alone.
 */
#include "install/profile/metadata.h"

#include "install/profile/quick_play_arguments.h"
#include "install/profile/shell_words.h"
#include "support/support.h"

namespace velmor {
namespace {

using test::must;
using test::outcome;
using Words = std::vector<std::string>;

// The rule cases lean on these values: "^6\\." matches this version, and "x86" matches this
// architecture although it is just a part of it.
const Platform platform{"linux", "x86_64", "6.1.0"};

json::Value parsed(std::string_view text) { return must(json::read<json::Value>(text)); }

TEST(MavenName, BecomesAPathThatCannotLeaveTheTree) {
  // The second column holds a path or an error text. Dots in the group become folders, and "@zip"
  // replaces the usual "jar": "a.b:c:1.0@zip" ends as c-1.0.zip under a/b/c/1.0. Parts such as
  // ".." or "b/c" would change the folder, so they are refused.
  const std::pair<const char*, const char*> cases[] = {
      {"org.lwjgl:lwjgl:3.3.1:natives-linux", "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"},
      {"a.b:c:1.0@zip", "a/b/c/1.0/c-1.0.zip"},
      {"a:b", "Invalid Maven coordinate: a:b"},
      {"a:b:1:x:y@zip", "Invalid Maven coordinate: a:b:1:x:y@zip"},
      {"a:b:..", "Invalid version identifier"},
      {"a:b:1@", "Invalid version identifier"},
      {"a:b/c:1", "Invalid version identifier"},
  };
  for (const auto& [name, expected] : cases) {
    const auto path = library_path_from_name(name);
    EXPECT_EQ(path.value_or(outcome(path)), expected);
  }
}

TEST(Rules, TheLastThatMatchesDecides) {
  // An empty list allows nothing. A rule that does not match leaves the earlier verdict standing,
  // so the "osx" rule cannot undo the allowance, while the matching "linux" one does. With just
  // "on" switched on, "off":false holds, and 1 does not pass for true.
  const std::pair<const char*, bool> cases[] = {
      {R"([])", false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux","version":"^6\\."}}])", false},
      {R"([{"action":"allow","os":{"arch":"x86"}}])", true},
      {R"([{"action":"allow","features":{"on":true,"off":false}}])", true},
      {R"([{"action":"allow","features":{"off":true}}])", false},
      {R"([{"action":"allow","features":{"on":1}}])", false},
  };
  for (const auto& [rules, allowed] : cases) {
    EXPECT_EQ(must(evaluate_rules(json::Object{{"rules", parsed(rules)}}, platform, {"on"})), allowed) << rules;
  }
  EXPECT_EQ(outcome(evaluate_rules(parsed(R"({"rules":null})"), platform)), "Rules must be an array");
  // The result itself is tested, not a verdict inside it: "(" is no valid pattern, so the
  // evaluation has to fail.
  EXPECT_FALSE(evaluate_rules(parsed(R"({"rules":[{"os":{"arch":"("}}]})"), platform));
}

TEST(Arguments, AreFilledOrRefused) {
  const auto expand = [](std::string_view list) {
    return expand_version_arguments(parsed(list), platform, {{"a", "1"}});
  };
  // With a = 1, "${a}${a}" gives "11", while "${}", "$a" and the unclosed "${a" stay as they are.
  // The last argument is dropped by its empty rules before its value 7 could be refused.
  EXPECT_EQ(must(expand(R"(["${a}${a} ${} $a ${a", {"value":["x","${a}"]}, {"rules":[],"value":7}])")),
            (Words{"11 ${} $a ${a", "x", "1"}));
  EXPECT_EQ(outcome(expand(R"(["${A}"])")), "Unsupported launch variable: A");
  EXPECT_EQ(outcome(expand(R"([{"value":7}])")), "Invalid argument value");
  EXPECT_EQ(outcome(expand(R"([{"value":[7]}])")), "Invalid argument");
}

TEST(Merge, PutsTheLoadersLibrariesFirstAndItsArgumentsLast) {
  const auto base = parsed(R"({"id":"game","libraries":[{"name":"g:c:1"},{"name":"g:c:1:natives"}],
                               "arguments":{"jvm":["j"],"game":["g"]}})");
  const auto loader = parsed(R"({"id":"loader","inheritsFrom":"game","arguments":{"game":["l"]},
                                 "libraries":[{"name":"g:a:1"},{"name":"g:c:2"},{"name":"g:a:2"}]})");
  // "g:a:2" takes the place of the loader's own "g:a:1", and "g:c:2" displaces the base's "g:c:1".
  // The natives stay, as their classifier makes them another library.
  EXPECT_EQ(must(merge_loader_profile(base, loader)),
            parsed(R"({"id":"loader","arguments":{"jvm":["j"],"game":["g","l"]},
                "libraries":[{"name":"g:a:2"},{"name":"g:c:2"},{"name":"g:c:1:natives"}]})"));
  EXPECT_EQ(outcome(merge_loader_profile(base, parsed(R"({"libraries":{}})"))), "Invalid libraries");
  EXPECT_EQ(outcome(merge_loader_profile(parsed(R"({"arguments":1})"), loader)), "Invalid base profile");
}

TEST(LegacyArguments, AreSplitAsAShellWould) {
  // Without the C++ escapes, the double-quoted word is "d\"\e": the first backslash goes and the
  // second stays. The one before the line break joins "h" and "i".
  EXPECT_EQ(split_shell_words("a  'b \\c' \"d\\\"\\e\" f\\ g '' h\\\ni j#k #gone\nl"),
            (Words{"a", "b \\c", "d\"\\e", "f g", "", "hi", "j#k", "l"}));
  for (const auto* broken : {"a \"b", "'a", "a\\"}) EXPECT_EQ(split_shell_words(broken), std::nullopt) << broken;
}

TEST(QuickPlay, NamesOnlyASupportedAndHarmlessDestination) {
  const auto profile = parsed(R"({"arguments":{"game":[
      {"rules":[{"action":"allow","features":{"has_quick_plays_support":true}}],"value":["--quickPlayPath","log"]},
      {"rules":[{"action":"allow","features":{"is_quick_play_multiplayer":true}}],
       "value":["--quickPlayMultiplayer","${quickPlayMultiplayer}"]}]}})");
  const auto going_to = [&](RecentPlay::Kind kind, std::string target) {
    return add_quick_play_arguments(profile, platform, {}, RecentPlay{.kind = kind, .target = target});
  };
  EXPECT_EQ(must(going_to(RecentPlay::Multiplayer, "play.test")),
            (Words{"--quickPlayPath", "log", "--quickPlayMultiplayer", "play.test"}));
  // A placeholder in the target would be filled during expansion, putting the token into the
  // arguments.
  EXPECT_EQ(outcome(going_to(RecentPlay::Multiplayer, "${auth_access_token}.test")), "Invalid Quick Play destination");
  EXPECT_EQ(outcome(going_to(RecentPlay::Singleplayer, "World")),
            "This Minecraft version does not support this Quick Play destination");
}

}  // namespace
}  // namespace velmor
