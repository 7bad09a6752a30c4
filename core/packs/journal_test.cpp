/*
 * Runs the journal against real files in a sandbox: which JSON forms are read, which checkpoints
 * count, which folders the scan lists, and how a receipt blocks until the journal is removed. The
 * fixture gives each test a data directory and a random id, and most checks compare the text of an
 * outcome, which is "ok" for success.
 */
#include "packs/journal.h"

#include "os/file.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

class Journal : public testing::Test {
 protected:
  // Asks pack_install_dir for the folder, so that a test puts its file just where the tested code
  // looks. An empty name gives the folder itself.
  Path file(std::string_view name) { return must(pack_install_dir(data, id)) / name; }

  // Stands before data, which is built from it; members are initialised in the order of their
  // declaration.
  const Sandbox sandbox;
  const Path data = sandbox / "data";
  const Uuid id = Uuid::random();
};

TEST_F(Journal, ReadsARequestInEitherForm) {
  // Here the update is an empty array, and in the array form below it is an object with an unknown
  // member; both must be read.
  const auto as_object = fmt::format(R"({{"id":"{}","update":[],"title":"T","source":{{"local":"/a.mrpack"}}}})", id);
  const auto as_array = fmt::format(R"(["{}",{{"x":1}},"T",{{"modrinth":"abc"}},null,null])", id);
  const auto object = must(json::read<Request>(as_object));
  EXPECT_TRUE(object.update.has_value());
  EXPECT_EQ(object.source, (PackSource{PackSource::local, "/a.mrpack"}));
  EXPECT_EQ(must(json::read<Request>(as_array)).source, (PackSource{PackSource::modrinth, "abc"}));

  // In turn: no object at all, an unknown kind, a value that is not a string, and two kinds at
  // once.
  for (const auto& wrong :
       {R"("modrinth")", R"({"github":"x"})", R"({"local":1})", R"({"local":"a","modrinth":"b"})"}) {
    EXPECT_NE(outcome(json::read<PackSource>(wrong)), "ok") << wrong;
  }
  EXPECT_NE(outcome(json::read<Update>("[1]")), "ok");

  // In UTF-8 the byte E9 opens a sequence of three bytes, and the dot after it cannot continue
  // one.
  const Request unreadable{id, std::nullopt, "T", {PackSource::local, "/caf\xe9.mrpack"}, {}, {}};
  EXPECT_EQ(outcome(save_pack_request(data, unreadable)), "path contains invalid UTF-8 characters");
}

TEST_F(Journal, TrustsOnlyAPossibleCheckpoint) {
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::optional<Checkpoint>>>{
           {R"({"bytes":5,"total":5})", Checkpoint{5, 5}},
           {R"({"bytes":6,"total":5})", std::nullopt},
           {R"({"bytes":0,"total":0})", std::nullopt},
           {"{", std::nullopt},
       }) {
    put_file(file(pack_progress_file), text);
    EXPECT_EQ(must(read_pack_checkpoint(data, id)), expected) << text;
  }
  os::remove_file(file(pack_progress_file)).ignore();
  EXPECT_EQ(must(read_pack_checkpoint(data, id)), std::nullopt);
}

TEST_F(Journal, ListsOnlyJournalsWithARequest) {
  must(save_pack_request(data, {id, std::nullopt, "T", {PackSource::modrinth, "v"}, {}, {}}));
  // Neither of these two folders may be listed: the first has a request but no id for a name, the
  // second an id but no request.
  put_file(data / "pack-installs/not-an-id/request.json", "{}");
  must(os::create_directories(data / "pack-installs" / Uuid::random().text()));
  const auto pending = must(scan_pending_pack_installs(data));
  ASSERT_EQ(pending.size(), 1);
  EXPECT_EQ(pending[0].request.id, id);
  EXPECT_GT(pending[0].last_requested_ms, 0);

  const auto other = Uuid::random();
  // The request is sound but bears the first journal's id, so only the comparison with the folder
  // name can catch it.
  put_file(data / "pack-installs" / other.text() / "request.json", must(json::write(pending[0].request)));
  EXPECT_THAT(outcome(scan_pending_pack_installs(data)),
              testing::AllOf(testing::StartsWith(fmt::format("The record {}", data / "pack-installs" / other.text())),
                             testing::EndsWith(": Mismatched pending install ID")));
}

TEST_F(Journal, ARemainingReceiptBlocksAndGoesFirst) {
  EXPECT_EQ(outcome(ensure_no_pending_pack_swap(data, id)), "ok");
  must(save_pack_request(data, {id, Update{}, "T", {PackSource::modrinth, "v"}, {}, {}}));
  // This receipt names no profile directory, so no missing folder can be reported and the general
  // message is expected.
  put_file(file(pack_swap_file), "{}");
  EXPECT_EQ(outcome(ensure_no_pending_pack_swap(data, id)),
            "Restart the launcher to finish recovering this modpack update");
  must(remove_pack_install_dir(data, id));
  EXPECT_FALSE(os::is_directory(file("")));
  EXPECT_EQ(outcome(remove_pack_install_dir(data, id)), "ok");
}

}  // namespace
}  // namespace velmor
