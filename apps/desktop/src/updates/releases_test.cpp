/*
 * Checks the decisions behind self-update without any network: how versions order, which package
 * addresses count as private, what a manifest yields for this platform, which version a
 * signature's comment names, and whether some bytes are a program for this machine. The tests feed
 * literal inputs to the functions and compare exact results. Refusals are compared by their full
 * sentence, so rewording one breaks a test. For a runnable program the sample is the test
 * program's own file.
 */
#include "updates/releases.h"

#include "os/file.h"
#include "support/support.h"
#include "updates/signature.h"

namespace velmor::updates {
namespace {

using namespace test;

TEST(Releases, VersionsOrderAsSemanticVersions) {
  constexpr auto greater = std::strong_ordering::greater, less = std::strong_ordering::less,
                 equal = std::strong_ordering::equal;
  // Numbers compare as numbers, so 10 is above 9 and pre-release 2 is below 11. A longer
  // pre-release is above its own prefix, and a word ranks above a number, so rc.1 is above 11.
  const struct {
    std::string_view left, right;
    std::strong_ordering order;
  } cases[] = {
      {"0.10.0", "0.9.9", greater},
      {"1.0.0", "1.0.0-rc.1", greater},
      {"1.0.0-alpha", "1.0.0-alpha.1", less},
      {"1.0.0-alpha.beta", "1.0.0-beta", less},
      {"1.0.0-2", "1.0.0-11", less},
      {"1.0.0-rc.1", "1.0.0-11", greater},
      {"1.0.0+build.7", "1.0.0", equal},
      {"0.1.5", "0.1.5", equal},
  };
  for (const auto& [left, right, order] : cases)
    EXPECT_EQ(compare_versions(left, right), order) << left << " " << right;
  // A missing part, a leading zero, an empty pre-release, an empty identifier between dots, a
  // leading v and an empty string: none of them gets an order.
  for (const auto* broken : {"1.0", "01.0.0", "1.0.0-", "1.0.0-a..b", "v1.0.0", ""}) {
    EXPECT_EQ(compare_versions(broken, "1.0.0"), std::nullopt) << broken;
  }
}

TEST(Releases, DevelopmentPackagesStayOnTheUpdateHost) {
  constexpr std::string_view host = "updates.velmor.test";
  // The second address names the same origin as the first: host names ignore case, and 443 is the
  // default port of https.
  for (const auto* fine : {"https://updates.velmor.test/development/releases/1.0.0/velmor",
                           "https://UPDATES.velmor.test:443/development/releases/a"}) {
    EXPECT_TRUE(is_private_update_url(must(Url::parse(fine)), host)) << fine;
  }
  // Each address breaks one rule: port, scheme, user name, query, fragment, host, and a path with
  // "release" for "releases". A bare "?" already counts as a query.
  for (const auto* bad : {"https://updates.velmor.test:8443/development/releases/a",
                          "http://updates.velmor.test/development/releases/a",
                          "https://user@updates.velmor.test/development/releases/a",
                          "https://updates.velmor.test/development/releases/a?",
                          "https://updates.velmor.test/development/releases/a#top",
                          "https://mirror.test/development/releases/a",
                          "https://updates.velmor.test/development/release/a"}) {
    EXPECT_FALSE(is_private_update_url(must(Url::parse(bad)), host)) << bad;
  }
}

TEST(Releases, ManifestsGiveThisPlatformsPackage) {
  // Without a "version", the version is taken from "name". The Windows entry stands first, so a
  // choice by position would fail here.
  const auto release = must(read_release_manifest(R"({"name": "0.2.0", "pub_date": "2026-01-02T03:04:05Z",
      "platforms": {"windows-x86_64": {"url": "https://a.test/w", "signature": "w"},
                    "linux-x86_64": {"url": "https://a.test/l", "signature": "l"}}})"));
  EXPECT_EQ(release.version, "0.2.0");
  EXPECT_EQ(release.url, "https://a.test/l");
  EXPECT_EQ(release.notes, std::nullopt);
  // When both are given, "version" wins over "name". Without "platforms", the package is read from
  // the top level.
  EXPECT_EQ(must(read_release_manifest(R"({"version": "0.3.0", "name": "Velmor 0.3", "url": "u", "signature": "s"})"))
                .version,
            "0.3.0");

  const struct {
    std::string_view manifest, failure;
  } refusals[] = {
      {R"({"version": "0.2.0", "platforms": {"windows-x86_64": {"url": "u", "signature": "s"}}})",
       "None of the fallback platforms `[\"linux-x86_64\"]` were found in the response `platforms` object"},
      {R"({"version": "0.2.0", "signature": "s"})", "the `url` field was not set on the updater response"},
      {R"({"version": "0.2.0", "url": "u"})", "the `signature` field was not set on the updater response"},
      {R"({"version": "0.2.0", "url": "u", "signature": "s", "pub_date": "yesterday"})",
       "invalid value for `pub_date`: yesterday"},
  };
  for (const auto& [manifest, failure] : refusals) EXPECT_EQ(outcome(read_release_manifest(manifest)), failure);
}

TEST(Releases, SignedVersionsComeFromTheirOwnPiece) {
  const struct {
    std::string_view comment, expected;
    bool same;
  } cases[] = {
      {"timestamp:1767225600\tfile:velmor\tversion:v2.4.1", "2.4.1", true},
      {"version:2.4.1", "vv2.4.1", true},
      {"version: 2.4.1", "2.4.1", false},
      {"version:2.4.1", "V2.4.1", false},
      {"file:version:2.4.1", "2.4.1", false},
  };
  // A lower-case v in front is skipped on both sides, so v2.4.1 matches 2.4.1, and 2.4.1 matches
  // vv2.4.1. A capital V or a space after the colon is not skipped. In "file:version:2.4.1" the
  // word belongs to the file's piece, so no version is found.
  for (const auto& [comment, expected, same] : cases) {
    const auto version = signed_version(comment);
    EXPECT_EQ(version && is_same_version(*version, expected), same) << comment;
  }
  EXPECT_EQ(signed_version("timestamp:1\tfile:velmor"), std::nullopt);
}

TEST(Releases, OnlyAProgramForThisMachineIsInstalled) {
  const auto program = must(os::read_file("/proc/self/exe"));
  EXPECT_TRUE(is_native_program(program));
  // A 64-bit ELF header takes 64 bytes, so 32 bytes cut it short.
  EXPECT_FALSE(is_native_program(program.substr(0, 32)));
  auto other_machine = program;
  // Byte 18 is the low byte of the ELF header's machine field. x86-64 is 62 there with a high byte
  // of 0, so changing this one byte is enough.
  other_machine[18] = 183;  // 64-bit Arm
  EXPECT_FALSE(is_native_program(other_machine));
  EXPECT_FALSE(is_native_program(std::string(4096, 'x')));
}

}  // namespace
}  // namespace velmor::updates
