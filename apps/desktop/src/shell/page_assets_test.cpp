/*
 * Checks the file lookup with its fallback and policy header on a three-file table, and the
 * command permissions by window label on a table of cases. Neither test needs a window or a host.
 */
#include "shell/page_assets.h"

#include "shell/permissions.h"
#include "support/support.h"

namespace velmor {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::Pair;

TEST(PageAssets, FallsBackToThePageWhichAloneCarriesThePolicy) {
  // Brotli streams of one stored block.
  constexpr AssetEntry files[] = {
      {"/assets/a b.js", 4, "\x8b\x01\x80text\x03"},
      {"/help/index.html", 4, "\x8b\x01\x80help\x03"},
      {"/index.html", 4, "\x8b\x01\x80page\x03"},
  };
  const PageAssets assets{files, "'sha256-x'"};

  // The key holds a real space, so this hit shows that the path is decoded before the search.
  const auto script = serve_page_asset(assets, "/assets/a%20b.js");
  EXPECT_EQ(script.body, "text");
  EXPECT_EQ(script.content_type, "text/javascript");
  EXPECT_TRUE(script.headers.empty());
  EXPECT_EQ(serve_page_asset(assets, "/help/").body, "help");

  // "/index" matches once ".html" is added, while "/assets/A%20B.js" misses because keys are
  // case-sensitive. The path with ".." is merely an unknown key, as no file system is consulted.
  for (const auto* path : {"", "/", "/index", "/index.html", "/assets/", "/assets/A%20B.js", "/../etc/passwd"}) {
    const auto page = serve_page_asset(assets, path);
    EXPECT_EQ(page.body, "page") << path;
    EXPECT_THAT(page.headers, ElementsAre(Pair("Content-Security-Policy", EndsWith("script-src 'self' 'sha256-x'"))));
  }
}

TEST(Permissions, FollowTheWindowsLabel) {
  // "logs-1" may listen to events but "logs" may not, so the part after the dash matters.
  const struct {
    std::string_view window, command;
    bool allowed;
  } cases[] = {
      {"main", "plugin:dialog|open", true},
      {"main", "plugin:window|set_size", false},
      {"logs-1", "status", true},
      {"logs-1", "plugin:event|listen", true},
      {"logs-1", "plugin:opener|open_url", false},
      {"logs", "plugin:event|listen", false},
      {"microsoft-sign-in-0-1", "save_instance", false},
  };
  for (const auto& [window, command, allowed] : cases) {
    EXPECT_EQ(test::outcome(check_window_permission(window, command)),
              allowed ? "ok" : fmt::format("Command {} not allowed by ACL", command));
  }
}

}  // namespace
}  // namespace velmor
