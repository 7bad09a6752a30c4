/*
 * Runs the indexer on a background thread over an instance with one unknown jar, with an identify
 * callback that throws. The main thread waits until the callback has been entered, then requests a
 * stop and joins. Only after that does it read the index, so the expectations see its final state.
 */
#include "content/index/indexer.h"

#include <atomic>
#include <thread>

#include "content/inventory/hash_cache.h"
#include "net/verification.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

TEST(Indexer, KeepsIndexingInTheBackgroundThroughAPanicUntilItIsStopped) {
  const Sandbox sandbox;
  Guarded<InstanceLibrary> library(must(InstanceLibrary::load(sandbox / "data")));
  const Path data = library.lock()->root();
  const auto instance = must(library.lock()->add_new_instance("A", "1.21.1"));
  put_file(instance.directory / "mods/own.jar", "own");
  const auto index = must(ContentIndex::open(data));
  VerificationStore verification(data);
  ContentHashCache hashes;

  std::atomic<int> questions = 0;
  const auto identify = [&](const std::vector<std::string>&) -> Result<> {
    // Counted before the throw, so the waiting loop below ends although the callback never
    // returns.
    ++questions;
    throw std::runtime_error("Modrinth fell over");
  };
  std::jthread background([&](std::stop_token stop) {
    const ContentIndexer indexer{*index, library, {data, verification, hashes}, identify, stop};
    indexer.keep_indexing();
  });
  // Modrinth is asked about the unknown file once its scope is written.
  while (questions == 0) std::this_thread::yield();
  background.request_stop();
  background.join();

  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(must(index->read_indexed_scope(instance.id, ContentKind::mod)));
  // The throwing lookup must leave the jar's hash listed as unidentified.
  EXPECT_EQ(must(index->unidentified_hashes(instance.id, ContentKind::mod)).size(), 1);
}

}  // namespace
}  // namespace velmor
