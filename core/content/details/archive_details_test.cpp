/*
 * Runs small zip archives, written to disk for each case, through the two public functions. Most
 * cases are rows of a table that name the entries to pack and the details expected, compared as a
 * whole. One test uses metadata of published mods and is skipped where those samples are absent.
 * The icon test builds bare PNG headers, since the reader looks no further than the header to
 * judge an image.
 */
#include "content/details/archive_details.h"

#include "base/encoding.h"
#include "base/uuid.h"
#include "files/zip_archive.h"
#include "support/support.h"

namespace velmor {

// GoogleTest finds this through the namespace of its argument, so it must stay in velmor itself.
// Failed comparisons then show the three fields, with a dash for none.
void PrintTo(const ArchiveDetails& details, std::ostream* out) {
  *out << details.name.value_or("-") << " | " << details.version.value_or("-") << " | "
       << details.icon_path.value_or("-");
}

namespace {

using namespace test;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr auto none = std::nullopt;
constexpr auto fabric = "fabric.mod.json";
constexpr auto forge = "META-INF/mods.toml";
constexpr auto neoforge = "META-INF/neoforge.mods.toml";
// The other attribute and the CRLF line ends show that the search goes past the first line and
// drops the carriage return.
const std::pair<std::string, std::string> manifest{"META-INF/MANIFEST.MF", "A: b\r\nImplementation-Version: 7.1\r\n"};

ArchiveDetails details_of(const Entries& entries) {
  const Sandbox sandbox;
  return read_archive_details(must(ZipArchive::open(put_zip(sandbox / "a.jar", entries))));
}

TEST(ArchiveDetails, ComeFromTheFirstReadableMetadataFile) {
  // The first case packs this ahead of the Fabric file, so it tests the reader's precedence and
  // not the order of the entries.
  const std::string toml = "[[mods]]\ndisplayName = \"Forge\"\n";
  // Expected values give name, version and icon path in that order, and fields left out are none.
  // The oversized metadata has 300,000 bytes against a limit of 262,144, and the oversized icon
  // 600,000 against 524,288. Where the id stands in, the name has 257 characters, one more than
  // declared_text accepts, and the version is a number and not a text. The malformed Fabric file
  // still ends the search, yet pack.png is found, because the icon is looked up after the
  // metadata.
  const std::vector<std::tuple<std::string, Entries, ArchiveDetails>> cases = {
      {"Fabric before Forge", {{forge, toml}, {fabric, R"({"name":"Fabric","version":"1"})"}}, {"Fabric", "1"}},
      {"an oversized file is passed over", {{fabric, std::string(300'000, ' ')}, {forge, toml}}, {"Forge"}},
      {"a malformed one is not", {{fabric, "{,}"}, {forge, toml}, {"pack.png", "x"}}, {none, none, "pack.png"}},
      {"deep nesting", {{fabric, std::string(200'000, '[')}}, {}},
      {"a raw line break", {{fabric, "{\"about\":\"a \\\"\r\nb\",\n\"name\":\"Broken\"}"}}, {"Broken"}},
      {"the id stands in", {{fabric, R"({"id":"id","version":1,"name":")" + std::string(257, 'n') + "\"}"}}, {"id"}},
      {"an old list",
       {{"mcmod.info", R"([{"name":"Old","version":"2","logoFile":"/l.png"}])"}, {"l.png", "x"}},
       {"Old", "2", "l.png"}},
      {"an old list in an object", {{"mcmod.info", R"({"modList":[{"name":"Older"}]})"}}, {"Older"}},
      {"a placeholder", {{neoforge, "[[mods]]\nversion='${file.jarVersion}'"}, manifest}, {none, "7.1"}},
      {"a placeholder without a manifest", {{forge, "[[mods]]\nversion='${version}'"}}, {}},
      {"quoting",
       {{forge, "[[mods]]\r\ndisplayName=\"No\" x\r\ndisplayName=\"\\u00c9 \\\"#\" # c\r\nversion='1\\t'"}},
       {"É \"#", "1\\t"}},
      {"a dependency's version",
       {{forge, "logoFile='l.png'\n[[mods]]\n[[dependencies.a]]\nversion='9'"}, {"l.png", "x"}},
       {none, none, "l.png"}},
      {"an inline table",
       {{forge, "mods = [\n{ about = \"it's, }\", displayName = 'A, b' }, { version = '2' }]"}},
       {"A, b"}},
      {"the icon nearest to 64",
       {{fabric, R"({"icon":{"96":"a","32":"./b","64x64":"a","-64":"a","64":1}})"}, {"a", "x"}, {"b", "x"}},
       {none, none, "b"}},
      {"a missing icon", {{fabric, R"({"icon":"gone.png"})"}, {"pack.png", "x"}}, {}},
      {"an oversized icon", {{"pack.png", std::string(600'000, 'x')}}, {}},
  };
  for (const auto& [name, entries, expected] : cases) EXPECT_EQ(details_of(entries), expected) << name;
}

TEST(ArchiveDetails, OfPublishedMods) {
  // Each row gives the sample, the entry name it is packed under and the details expected. No icon
  // is expected, as the archives hold only the metadata and the manifest.
  const std::vector<std::tuple<std::string, std::string, ArchiveDetails>> cases = {
      {"chatpatches-NOT-STRICT-JSON-raw-newline.fabric.mod.json", fabric, {"Chat Patches", "201.5.6"}},
      {"fabric-api-nested-jars.fabric.mod.json", fabric, {"Fabric API", "0.92.6+1.20.1"}},
      {"fabric-loader-spec-icon-map.fabric.mod.json", fabric, {"v1-parsing-test", "1.0.0-SNAPSHOT"}},
      {"iris-depends-array.fabric.mod.json", fabric, {"Iris", "1.7.6+mc1.20.1"}},
      {"sodium-extra-author-objects.fabric.mod.json", fabric, {"Sodium Extra", "0.5.9+mc1.20.1"}},
      {"createaddition-jarVersion.mods.toml", forge, {"Create Crafts & Additions", "7.1"}},
      {"farmers-delight.mods.toml", forge, {"Farmer's Delight", "1.20.1-1.2.5"}},
      {"create-stones-inline-tables.mods.toml", forge, {"Create: Stones", "2.0.0"}},
      {"create-builders-inline-tables.neoforge.mods.toml", neoforge, {"Create builders", "2.0"}},
      {"lithium.neoforge.mods.toml", neoforge, {"Lithium", "7.1"}},
  };
  for (const auto& [name, entry, expected] : cases) {
    const auto path = sample("mod-metadata/" + name);
    // Skipping returns from the whole test, so the first absent sample ends the loop for the rest
    // too.
    if (!path) GTEST_SKIP() << "The samples are not on this machine";
    EXPECT_EQ(details_of({{entry, file_text(*path)}, manifest}), expected) << name;
  }
}

std::string png_header(std::uint16_t width, std::uint16_t height) {
  // The explicit length of 16 is needed because the literal contains zero bytes, at which it would
  // otherwise be cut.
  std::string header("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // Each side takes four bytes, the highest first: 2048 becomes 0, 0, 8, 0.
  for (const auto side : {width, height}) header += {0, 0, static_cast<char>(side >> 8), static_cast<char>(side)};
  // Nine filler bytes bring the header to 16 + 8 + 9 = 33, the full length of the signature and
  // the first chunk.
  return header + std::string(9, 'x');
}

TEST(ArchiveIcon, IsServedOnlyAsASmallPng) {
  const Sandbox sandbox;
  const auto icon_of = [&](const std::string& bytes) {
    // A random name gives every image an archive of its own in the shared sandbox.
    return read_icon_data_url(put_zip(sandbox / (Uuid::random().text() + ".jar"), {{"icon", bytes}}), "icon");
  };
  // 2048 is the longest side allowed, so this is the upper edge of what is accepted.
  EXPECT_EQ(icon_of(png_header(2048, 200)), "data:image/png;base64," + to_base64(png_header(2048, 200)));
  // In turn: a side one too long, a side of zero, a header one byte short of 33, and bytes without
  // the PNG signature.
  for (const auto& bytes :
       {png_header(2049, 1), png_header(1, 0), png_header(1, 1).substr(0, 32), std::string(40, 'x')}) {
    EXPECT_EQ(icon_of(bytes), none);
  }
}

}  // namespace
}  // namespace velmor
