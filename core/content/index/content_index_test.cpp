/*
 * Runs the index against a real database file in a sandbox, recording scopes under a fixed stamp
 * and asking about them under the same one. The cases cover which answers are given or withheld,
 * whether failed writes leave old rows intact, and what opening does with a damaged or linked
 * file. Reopening between steps shows what actually reached the disk.
 */
#include "content/index/content_index.h"

#include "support/support.h"

namespace velmor {
namespace {

using namespace test;
using Answers = std::map<Uuid, bool>;

struct Index : testing::Test {
  Result<> record(Uuid id, ContentInventory files) {
    return index->replace_content_scopes(id, {{ContentKind::mod, {"stamp", "inventory"}, std::move(files)}});
  }
  Answers ask(const std::vector<std::string>& projects) {
    return must(index->query_content_membership(ContentKind::mod, projects, {{first, "stamp"}, {second, "stamp"}}));
  }
  void reopen() {
    // The old connection has to close before the file is opened again.
    index.reset();
    index = must(ContentIndex::open(data.path()));
  }

  // Declared before the index, so that the database is closed before its directory goes away.
  Sandbox data;
  const Path file = data / "cache/content-index-v1.sqlite";
  const Uuid first = Uuid::random();
  const Uuid second = Uuid::random();
  std::unique_ptr<ContentIndex> index = must(ContentIndex::open(data.path()));
};

TEST_F(Index, AnswersOnlyWhatIsSettled) {
  must(record(first, {{"a.jar", "hash-a", "alpha"}, {"c.jar", "hash-c", "cf:1"}}));
  must(record(second, {{"copy.jar", "hash-a"}}));
  EXPECT_EQ(ask({"alpha"}), (Answers{{first, true}, {second, true}}));
  // Only a CurseForge project is asked for, so the unidentified "hash-a" in the second instance
  // doesn't hold back its "false".
  EXPECT_EQ(ask({"cf:1"}), (Answers{{first, true}, {second, false}}));
  // "gamma" could be the project of "hash-c" or of the second instance's "hash-a", and neither has
  // been asked about, so both answers are withheld.
  EXPECT_EQ(ask({"gamma", "cf:2"}), Answers());
  EXPECT_EQ(must(index->unidentified_hashes(first, ContentKind::mod)), std::vector<std::string>{"hash-c"});

  // "hash-a" is stored as asked but unknown, which is enough to settle the second instance as
  // "false".
  must(index->store_provider_identities({"hash-a", "hash-c"}, {{"hash-c", "gamma"}}));
  EXPECT_EQ(ask({"gamma"}), (Answers{{first, true}, {second, false}}));
  EXPECT_EQ(must(index->query_content_membership(ContentKind::mod, {"gamma"}, {{first, "newer"}})), Answers());

  // A second connection ages every identity, which makes both instances unsettled again.
  must(must(sqlite::Connection::open(file)).run("UPDATE identities SET expires=unixepoch()-1"));
  EXPECT_EQ(ask({"gamma"}), Answers());
}

TEST_F(Index, ReplacesAScopeWholeOrNotAtAll) {
  must(record(first, {{"a.jar", "hash-a", "alpha"}}));
  must(record(second, {{"copy.jar", "hash-a"}}));
  // The second row with the same filename fails after the old scope was already deleted, so the
  // rollback has to bring it back.
  EXPECT_FALSE(record(first, {{"twice.jar", "hash-b"}, {"twice.jar", "hash-c"}}));
  reopen();
  EXPECT_EQ(ask({"alpha"}), (Answers{{first, true}, {second, true}}));

  must(index->delete_instance_scopes(first));
  // The first instance's row was the only tie between "hash-a" and "alpha". Without it, the second
  // instance's file is unidentified and gets no answer.
  EXPECT_EQ(ask({"alpha"}), Answers());
}

TEST_F(Index, WritesAPassScopeByScopeUnlessSomeoneWroteItMeanwhile) {
  const ScopeState old{"old", "inventory"};
  must(index->replace_content_scopes(first, {{ContentKind::mod, old, {{"a.jar", "hash-a", "alpha"}}}}));
  const auto pending = [](Uuid id, std::optional<ScopeState> indexed, std::string file) {
    return PendingScope{id, std::move(indexed), {ContentKind::mod, {"stamp", "inventory"}, {{file, "hash-b", "beta"}}}};
  };

  auto twice = pending(Uuid::random(), std::nullopt, "twice.jar");
  twice.scope.files.push_back(twice.scope.files[0]);
  // One scope has changed since it was read, one fails on its repeated filename, and the last is
  // written in spite of both.
  const auto written = must(index->replace_unchanged_scopes(
      {pending(first, std::nullopt, "stale.jar"), twice, pending(second, std::nullopt, "b.jar")}));
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0].id, second);
  EXPECT_EQ(must(index->read_indexed_scope(first, ContentKind::mod)), old);
  EXPECT_EQ(ask({"beta"}), (Answers{{second, true}}));

  must(index->replace_unchanged_scopes({pending(first, old, "b.jar")}));
  EXPECT_EQ(ask({"beta"}), (Answers{{first, true}, {second, true}}));
}

TEST_F(Index, IsReplacedWhenDamaged) {
  constexpr std::size_t page_size = 4096;
  // Overwriting page 0 destroys the database header. Page 3, at byte 12288, leaves the header
  // whole, so the damage lies deeper in the file.
  for (const std::size_t damaged_page : {0, 3}) {
    must(record(first, {{"a.jar", "hash-a", "alpha"}}));
    index.reset();
    put_file(file, file_text(file).replace(damaged_page * page_size, page_size, page_size, 'x'));
    reopen();
    EXPECT_EQ(ask({"alpha"}), Answers());

    must(record(second, {{"a.jar", "hash-a", "alpha"}}));
    // A replacement that lived only in memory would lose the new record here.
    reopen();
    EXPECT_EQ(ask({"alpha"}), (Answers{{second, true}})) << "page " << damaged_page;
  }
}

TEST_F(Index, LivesInMemoryWhenItsFileIsALink) {
  const auto victim = put_file(data / "victim", "not a database");
  std::filesystem::remove(file);
  std::filesystem::create_symlink(victim, file);
  reopen();
  must(record(first, {{"a.jar", "hash-a", "alpha"}}));
  EXPECT_EQ(ask({"alpha"}), (Answers{{first, true}}));
  // The link's target must be neither written to nor replaced.
  EXPECT_EQ(file_text(victim), "not a database");
}

}  // namespace
}  // namespace velmor
