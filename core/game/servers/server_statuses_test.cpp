/*
 * Checks what `ServerStatuses` remembers and when it forgets, by taking servers away between
 * calls. A status that is still available after its server has gone can only come from memory.
 */
#include "game/servers/server_statuses.h"

#include "support/loopback.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace std::string_literals;
using namespace test;

/// A loopback port where nothing listens any more, so that a ping there fails at once.
std::uint16_t closed_port() {
  // The temporary server lives until the end of this statement, so its port is read before it
  // closes.
  return LoopbackServer(LoopbackServer::Tcp, [](std::string) { return ""; }).port();
}

TEST(ServerStatuses, AnAnswerIsRememberedForItsServerAndProtocol) {
  ServerStatuses statuses;
  std::optional<LoopbackServer> server;
  server.emplace(LoopbackServer::Tcp, [](std::string) { return "\23\0\21{\"description\":1}"s; });
  const ServerAddress address{"127.0.0.1", server->port()};

  const auto answered = must(statuses.status_of(address, 767));
  EXPECT_TRUE(answered.available);
  EXPECT_EQ(answered.description.text, "1");

  server.reset();
  const auto again = must(statuses.status_of(address, 767));
  EXPECT_TRUE(again.available);
  EXPECT_EQ(again.checked_at, answered.checked_at);

  // Another protocol is another entry, so this pings the closed port and has no earlier
  // description to fall back on.
  const auto other_version = must(statuses.status_of(address, 5));
  EXPECT_FALSE(other_version.available);
  EXPECT_EQ(other_version.description.text, "null");
}

TEST(ServerStatuses, IdleServersMakeRoomForNewOnes) {
  ServerStatuses statuses;
  const ServerAddress nowhere{"127.0.0.1", closed_port()};
  for (std::int32_t protocol = 0; protocol < 64; ++protocol) {
    ASSERT_FALSE(must(statuses.status_of(nowhere, protocol)).available);
  }
  // The 64 protocols above fill the table. This one gets in only because the idle entries are
  // dropped, as `must` needs a status and not a refusal.
  EXPECT_FALSE(must(statuses.status_of(nowhere, 64)).available);
  EXPECT_FALSE(must(statuses.status_of(nowhere, 0)).available);
}

}  // namespace
}  // namespace velmor
