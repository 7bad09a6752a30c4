/*
 * Pins down which addresses count as allowed download hosts, and how a query survives building,
 * parsing and resolving.
 */
#include "net/url.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

TEST(Url, OnlyTheContentHostsThemselvesAreAllowed) {
  for (const auto* fine :
       {"https://cdn.modrinth.com/a b.jar", "HTTPS://CDN.Modrinth.com:443/a", "https://media.forgecdn.net/"}) {
    EXPECT_TRUE(is_allowed_download_host(fine)) << fine;
  }
  for (const auto* bad : {"http://cdn.modrinth.com/a",
                          "https://cdn.modrinth.com:8443/a",
                          "https://user@cdn.modrinth.com/a",
                          "https://cdn.modrinth.com@evil.test/a",
                          "https://cdn.modrinth.com./a",
                          "https://x.cdn.modrinth.com/a",
                          "https://evil.test\\@cdn.modrinth.com/a",
                          "cdn.modrinth.com/a",
                          ""}) {
    EXPECT_FALSE(is_allowed_download_host(bad)) << bad;
  }
}

TEST(Url, CarriesParametersAndResolvesReferences) {
  const auto url = must(Url::parse(https_url("a.test", "/x/y", {{"q", "1+1 é&"}, {"empty", ""}})));
  EXPECT_EQ(url.query, "q=1%2B1%20%C3%A9%26&empty=");
  EXPECT_EQ(url.parameter("q"), "1+1 é&");
  EXPECT_EQ(url.parameter("other"), std::nullopt);
  // From /x/y, one `..` climbs to the root, so z lands at /z and the old query is dropped. A
  // reference that starts with two slashes keeps nothing but the scheme.
  EXPECT_EQ(must(url.resolve("../z?k=v")).text, "https://a.test/z?k=v");
  EXPECT_EQ(must(url.resolve("//b.test/")).host, "b.test");
}

}  // namespace
}  // namespace velmor
