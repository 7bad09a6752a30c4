/*
 * Pins down the edges of the path and host rules with names and addresses that lie just inside or
 * outside them. The path tests separate the check of the text from the check of the folder, which
 * also looks for links. The host test runs each address through both host checks, since their
 * rules differ.
 */
#include "catalog/portable_path.h"

#include "base/cleanup.h"
#include "base/text.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::StartsWith;

TEST(PortablePath, AcceptsOnlyNamesThatAreSafeEverywhere) {
  for (const auto* path : {"mods/a b.jar", ".hidden", "..a", "é.jar", "COM0", "com10", "auxiliary.jar"}) {
    EXPECT_EQ(outcome(check_portable_path(path)), "ok") << path;
  }
  // U+0085 is a control character beyond ASCII, and "x/Con.txt" shows that each part is checked,
  // not just the first.
  for (const auto* path :
       {"", "/a", "a/", "a//b", "a/../b", "a.", "a ", "a\tb", "a\u0085", "a?", "x/Con.txt", "lpt9.tar.gz"}) {
    EXPECT_EQ(outcome(check_portable_path(path)), fmt::format("Invalid portable artifact path: {}", in_quotes(path)));
  }
  // These pass the portable rules and are refused by the artifact check after them, hence the
  // other message.
  for (const auto* path : {"C:a", "a\\b"}) EXPECT_EQ(outcome(check_portable_path(path)), "Unsafe artifact path");
}

TEST(PortablePath, LinksCountAtTheTargetAndNotInTheWorkingDirectory) {
  const Sandbox folder;
  // The target does not exist, so the link must be noticed as a link and not by following it.
  std::filesystem::create_symlink("elsewhere", folder / "mod.jar");
  const Cleanup go_back([before = std::filesystem::current_path()] { std::filesystem::current_path(before); });
  std::filesystem::current_path(folder.path());

  // The working directory now holds a link of this very name, and the text check must not look at
  // it.
  EXPECT_EQ(outcome(check_portable_path("mod.jar")), "ok");
  EXPECT_THAT(outcome(resolve_portable_path(folder.path(), "mod.jar")), StartsWith("Symlinks are not allowed"));
  // The "mods" folder does not exist yet, which is no obstacle.
  EXPECT_EQ(must(resolve_portable_path(folder.path(), "mods/mod.jar")), folder / "mods/mod.jar");
}

TEST(DownloadHosts, AreMatchedExactly) {
  struct Case {
    const char* url;
    bool for_packs;
    bool for_curseforge;
  };
  // Scheme and host match in either case. Another port is accepted for packs but not for
  // CurseForge, where 443 passes as the default of https. In the last address the text before the
  // @ is a user name, and the host is evil.test.
  for (const auto& [url, for_packs, for_curseforge] : {
           Case{"HTTPS://CDN.modrinth.com/a", true, false},
           {"https://raw.githubusercontent.com:8443/a", true, false},
           {"http://cdn.modrinth.com/a", false, false},
           {"https://user@github.com/a", false, false},
           {"https://notgitlab.com/a", false, false},
           {"https://edge.forgecdn.net:443/a", false, true},
           {"https://edge.forgecdn.net:8443/a", false, false},
           {"https://edge.forgecdn.net@evil.test/a", false, false},
       }) {
    EXPECT_EQ(outcome(check_pack_download_host(url)), for_packs ? "ok" : "Unsupported modpack download host") << url;
    EXPECT_EQ(is_curseforge_download_host(must(Url::parse(url))), for_curseforge) << url;
  }
}

}  // namespace
}  // namespace velmor
