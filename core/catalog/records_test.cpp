// The catalogue answers as their records read them: which keys each needs, which it defaults, and how each is written
// back for the page.
#include "catalog/curseforge/records.h"

#include "catalog/modrinth/records.h"
#include "catalog/version.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using testing::StartsWith;

/// What is read, written back; or the failure without its position.
template <class T>
std::string reread(std::string_view text) {
  // `text` is only viewed while it is read, so the temporary strings that the cases pass as
  // arguments live long enough.
  const auto value = json::read<T>(text);
  if (!value) {
    // Without " at line " in the message, `find` gives npos and the whole text is kept.
    const auto failure = value.error().text();
    return failure.substr(0, failure.find(" at line "));
  }
  // Writing the value back shows in one string which members were defaulted, dropped or left out,
  // so a case can compare text instead of members.
  return must(json::write(*value));
}

using Cases = std::initializer_list<std::pair<std::string, std::string>>;

// The object is left open after `files`, so a caller can add members and must close it. It has
// none of the keys from `dependencies` on, so what a test sees there comes from defaults.
constexpr std::string_view bare_version =
    R"({"id":"a","project_id":"p","name":"A","version_number":"1","game_versions":[],"loaders":[],"files":[])";
// `rest` is empty or starts with a comma, since it follows a finished member. The last `}}` of the
// format is one literal brace that closes the object.
std::string version_with(std::string_view rest) { return fmt::format("{}{}}}", bare_version, rest); }
/// A version whose one file has these members.
std::string version_with_file(std::string_view members) {
  // The cut falls just before `"files"` and keeps the comma ahead of it, so the new list can
  // follow directly. This holds only while `files` is the last member of `bare_version`.
  const auto head = bare_version.substr(0, bare_version.find(R"("files")"));
  return fmt::format(R"({}"files":[{{{}}}]}})", head, members);
}

// A default stands in for a missing key, not for null: without `version_type` the text is "", but
// null there is a wrong type.
TEST(ModrinthRecords, AVersionDefaultsWhatMayBeMissingAndIsWrittenWhole) {
  const std::string written =
      R"({"id":"a","project_id":"p","name":"A","version_number":"1","game_versions":[],"loaders":[],"files":[],)"
      R"("dependencies":[],"version_type":"","date_published":"","downloads":null,"environment":""})";
  // An array gives the members by position. Eleven elements pass because the twelfth,
  // `environment`, falls back to ""; ten fail, although `downloads`, the eleventh, may be absent
  // from an object. Unknown keys are skipped with whatever they hold, here an object with a nested
  // array, while a known key given twice is refused.
  for (const auto& [text, expected] : Cases{
           {version_with(""), written},
           {R"(["a","p","A","1",[],[],[],[],"","",null])", written},
           {R"(["a","p","A","1",[],[],[],[],"",""])", "invalid length 10, expected struct Version with 12 elements"},
           {"{}", "missing field `id`"},
           {"null", "invalid type: null, expected struct Version"},
           {R"({"id":"a","project_id":"p","name":"A","version_number":"1","game_versions":[],"loaders":[]})",
            "missing field `files`"},
           {version_with(R"(,"version_type":null)"), "invalid type: null, expected a string"},
           {version_with(R"(,"id":"b")"), "duplicate field `id`"},
           {version_with(R"(,"changelog":{"any":[1,null]},"status":"listed")"), written},
       }) {
    EXPECT_EQ(reread<Version>(text), expected) << text;
  }
}

TEST(ModrinthRecords, AFileNeedsItsAddressAndAWholeSize) {
  // `url` brings its own trailing comma, so passing "" removes the whole member and still leaves
  // valid JSON.
  const auto read = [](std::string_view hashes, std::string_view size, std::string_view url = R"("url":"",)") {
    return reread<Version>(
        version_with_file(fmt::format(R"("filename":"a.jar",{}"hashes":{},"size":{})", url, hashes, size)));
  };
  EXPECT_THAT(read("{}", "0"),
              testing::HasSubstr(R"("files":[{"filename":"a.jar","url":"","hashes":{},"size":0,)"
                                 R"("primary":false}])"));
  // A map accepts a repeated key and keeps the last value, unlike a record, where a repeated key
  // is a failure.
  EXPECT_THAT(read(R"({"sha1":"1","sha1":"2"})", "0"), testing::HasSubstr(R"("hashes":{"sha1":"2"})"));
  // 12.0 is refused although its value is whole, and so is a number in quotes. Only the start of
  // the message is compared.
  for (const auto* size : {"12.0", "-1", R"("12")"}) EXPECT_THAT(read("{}", size), StartsWith("invalid")) << size;
  EXPECT_EQ(read("null", "0"), "invalid type: null, expected a map");
  // An empty address passed above; it is the missing key that fails.
  EXPECT_EQ(read("{}", "0", ""), "missing field `url`");
}

TEST(ModrinthRecords, ADependencyNeedsOnlyItsType) {
  // The type is plain text and comes back with its capital. The ids that were not given are
  // written as null, not left out.
  EXPECT_THAT(
      reread<Version>(version_with(R"(,"dependencies":[{"dependency_type":"Required"}])")),
      testing::HasSubstr(R"("dependencies":[{"project_id":null,"version_id":null,"dependency_type":"Required"}])"));
  EXPECT_EQ(reread<Version>(version_with(R"(,"dependencies":[{"project_id":"x"}])")),
            "missing field `dependency_type`");
}

TEST(ModrinthRecords, ProjectsKeepTheirOptionalPartsApartFromEmptyOnes) {
  const std::string hit = R"({"project_id":"p","title":"T","description":"D","author":"A","downloads":0})";
  // The written hit has `icon_url` as null but no `source_url`, `project_links` or
  // `latest_hashes`, since those three are left out when they hold nothing. `Title` does not count
  // as `title`: keys are matched by case. No member of the search itself has a default, so an
  // array of two is too short.
  for (const auto& [text, expected] : Cases{
           {fmt::format(R"({{"hits":[{}],"total_hits":1,"offset":0}})", hit),
            R"({"hits":[{"project_id":"p","slug":"","title":"T","description":"D","author":"A","downloads":0,)"
            R"("icon_url":null,"categories":[],"display_categories":[],"follows":0,"date_modified":"",)"
            R"("date_created":"","client_side":"","server_side":""}],"total_hits":1,"offset":0})"},
           {R"({"hits":[],"offset":0})", "missing field `total_hits`"},
           {R"([[],0])", "invalid length 2, expected struct Search with 3 elements"},
           {R"({"hits":[{"project_id":"p","Title":"T","description":"D","author":"A","downloads":0}],)"
            R"("total_hits":1,"offset":0})",
            "missing field `title`"},
           {R"({"hits":[{"project_id":"p","slug":null,"title":"T","description":"D","author":"A","downloads":0}],)"
            R"("total_hits":1,"offset":0})",
            "invalid type: null, expected a string"},
       }) {
    EXPECT_EQ(reread<Search>(text), expected) << text;
  }
  // A count of downloads is a whole number here, whereas the CurseForge record below takes a
  // fraction or an exponent.
  EXPECT_THAT(reread<Search>(R"({"hits":[{"project_id":"p","title":"T","description":"D","author":"A",)"
                             R"("downloads":12.5}],"total_hits":1,"offset":0})"),
              StartsWith("invalid"));

  const std::string details = R"({"id":"p","body":"B","donation_urls":[]})";
  // `license` and the four links are written as null when absent, and `gallery` as an empty list.
  EXPECT_EQ(reread<std::vector<modrinth::ProjectDetails>>(fmt::format("[{}]", details)),
            R"([{"id":"p","source_url":null,"wiki_url":null,"issues_url":null,"discord_url":null,)"
            R"("donation_urls":[],"license":null,"body":"B","gallery":[]}])");
  // An absent gallery is an empty list, but a null one is refused.
  EXPECT_EQ(reread<std::vector<modrinth::ProjectDetails>>(R"([{"id":"p","body":"B","gallery":null}])"),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(reread<std::vector<modrinth::TeamMember>>(R"([{"user":{"username":"u"}}])"), "missing field `role`");

  // A record with one member can be read from an array of one element; the text "shader" becomes
  // the enum value.
  EXPECT_EQ(must(json::read<modrinth::ProjectKind>(R"(["shader"])")).project_type, ContentKind::shader);
  EXPECT_THAT(reread<modrinth::ProjectKind>(R"({"project_type":"modpack"})"), StartsWith("unknown variant `modpack`"));
  // `title` is absent and is left out again, while `header` and `icon` are written as empty text.
  EXPECT_EQ(reread<std::vector<Category>>(R"([{"name":"n","project_type":"mod"}])"),
            R"([{"name":"n","project_type":"mod","header":"","icon":""}])");
  EXPECT_EQ(reread<std::vector<Category>>(R"([{"name":"n"}])"), "missing field `project_type`");
}

TEST(CurseForgeRecords, AProjectDefaultsWhatMayBeMissing) {
  // The object is left open so that a case can add a member before the closing brace.
  const std::string project =
      R"({"id":5,"gameId":432,"name":"N","summary":"S","authors":[],"categories":[],"downloadCount":1.5e3,)"
      R"("dateModified":"d","links":{"websiteUrl":""},"logo":null,"classId":null)";
  // This reads the members directly, because the written text would not show whether an absent
  // value is nullopt or merely empty.
  const auto mod = must(json::read<curseforge::Mod>(project + "}"));
  EXPECT_EQ(mod.slug, "");
  EXPECT_EQ(mod.date_released, "");
  EXPECT_TRUE(mod.latest_files.empty());
  EXPECT_EQ(mod.class_id, std::nullopt);
  EXPECT_EQ(mod.logo, std::nullopt);
  // The exponent form is accepted since the count is a floating-point number: 1.5e3 is 1500.
  EXPECT_EQ(mod.download_count, 1500.0);

  for (const auto& [text, expected] : Cases{
           {project + R"(,"slug":null})", "invalid type: null, expected a string"},
           {R"({"ID":5,"gameId":432})", "missing field `id`"},
       }) {
    EXPECT_EQ(reread<curseforge::Mod>(text), expected) << text;
  }
  // The malformed value is reported, not the keys that are missing after it, as it is met while
  // the object is still being read.
  EXPECT_THAT(reread<curseforge::Mod>(R"({"id":12.0})"), StartsWith("invalid"));

  EXPECT_EQ(reread<curseforge::Envelope<std::string>>("{}"), "missing field `data`");
  EXPECT_EQ(reread<curseforge::Envelope<std::string>>(R"({"data":"a","data":"b"})"), "duplicate field `data`");
  // A null `data` is judged by the type inside the envelope, and a string does not take null.
  EXPECT_EQ(reread<curseforge::Envelope<std::string>>(R"({"data":null})"), "invalid type: null, expected a string");
  // An empty page still needs its `pagination`.
  EXPECT_EQ(reread<curseforge::Page<curseforge::Tag>>(R"({"data":[]})"), "missing field `pagination`");
  EXPECT_EQ(reread<curseforge::Pagination>("[1]"), "invalid length 1, expected struct Pagination with 2 elements");
  // `pageSize` is no member of the record, so it is skipped on reading and does not come back.
  EXPECT_EQ(reread<curseforge::Pagination>(R"({"index":1,"totalCount":2,"pageSize":50})"),
            R"({"index":1,"totalCount":2})");
  // The text must end with the value; a second object after a complete first one is a failure.
  EXPECT_THAT(reread<curseforge::Pagination>(R"({"index":1,"totalCount":2} {})"), StartsWith("trailing characters"));
  // The three elements fill `id`, `name` and `classId` in that order, and `isClass`, the fourth,
  // defaults to false.
  EXPECT_EQ(reread<curseforge::Tag>(R"([5,"x",6])"), R"({"id":5,"name":"x","classId":6,"isClass":false})");
}

TEST(CurseForgeRecords, AFileDefaultsOnlyItsStatusAndServerFlag) {
  // The dependency is given as an array, so 12 and 3 are told apart by position alone.
  const std::string file =
      R"({"id":7,"modId":5,"gameId":432,"displayName":"D","fileName":"a.jar","fileLength":1,"hashes":[],)"
      R"("gameVersions":[],"releaseType":1,"fileDate":"d","dependencies":[[12,3]],"isAvailable":true)";
  const auto read = must(json::read<curseforge::File>(file + R"(,"downloadUrl":null})"));
  EXPECT_EQ(read.file_status, 0);
  EXPECT_FALSE(read.is_server_pack);
  EXPECT_EQ(read.download_url, std::nullopt);
  EXPECT_EQ(read.download_count, std::nullopt);
  EXPECT_EQ(read.dependencies.front().mod_id, 12u);
  EXPECT_EQ(read.dependencies.front().relation_type, 3);

  // `isServerPack` may be missing, as above, but not null. Repeating `id` fails even though the
  // value is the same.
  for (const auto* change : {R"(,"isServerPack":null)",
                             R"(,"releaseType":256)",
                             R"(,"fileLength":-1)",
                             R"(,"fileLength":12.5)",
                             R"(,"fileLength":"12")",
                             R"(,"id":7)"}) {
    EXPECT_FALSE(json::read<curseforge::File>(file + change + "}")) << change;
  }
  // Neither member of a dependency has a default, so one element is too few. The failure of the
  // inner record comes out unchanged through the list and the file.
  EXPECT_EQ(reread<curseforge::File>(R"({"id":7,"modId":5,"gameId":432,"displayName":"D","fileName":"a.jar",)"
                                     R"("fileLength":1,"hashes":[],"gameVersions":[],"releaseType":1,)"
                                     R"("fileDate":"d","dependencies":[[12]],"isAvailable":true})"),
            "invalid length 1, expected struct FileDependency with 2 elements");
}

}  // namespace
}  // namespace velmor
