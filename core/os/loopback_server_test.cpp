/*
 * Runs a real server on the loopback address and talks to it over plain TCP, so that the tests see
 * the closing of connections as well as the answers. Each test picks limits under which only one
 * cause can end the connection it watches.
 */
#include "os/loopback_server.h"

#include "os/socket.h"
#include "support/support.h"

namespace velmor::os {
namespace {

using namespace test;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Far below the idle limit of 1h, so a close seen within it cannot come from that timer.
constexpr auto patience = 60s;

std::unique_ptr<LoopbackServer> serve(LoopbackServer::Limits limits) {
  return must(LoopbackServer::start([](const auto&) { return LoopbackServer::Response{.body = "hello"}; }, limits));
}

TcpStream connect(const LoopbackServer& server) {
  return must(TcpStream::connect("127.0.0.1", server.port(), Clock::now() + patience));
}

/// Everything the server sends, up to its end of the connection; a wait that runs out fails the test.
std::string read_to_end(TcpStream& client) {
  std::string text;
  while (true) {
    auto byte = client.read_exactly(1, Clock::now() + patience);
    if (!byte) {
      // The end of the stream arrives as `connection_reset`; another error, such as a timeout,
      // fails the test.
      EXPECT_TRUE(byte.error().is(std::errc::connection_reset)) << byte.error().text();
      return text;
    }
    text += *byte;
  }
}

std::string get(TcpStream& client) {
  // Asks for keep-alive, so that the close is the server's own doing.
  must(
      client.write("GET /page HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n", Clock::now() + patience));
  return read_to_end(client);
}

TEST(LoopbackServer, ClosesAConnectionOnceItsRequestIsAnswered) {
  const auto server = serve({.connections = 4, .idle = 1h});
  auto client = connect(*server);
  const auto answer = get(client);
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(answer, HasSubstr("\r\nConnection: close\r\n"));
  EXPECT_THAT(answer, EndsWith("\r\n\r\nhello"));
}

TEST(LoopbackServer, ClosesAClientThatSendsNoRequestInTime) {
  const auto server = serve({.connections = 4, .idle = 50ms});
  auto silent = connect(*server);
  EXPECT_EQ(read_to_end(silent), "");

  // The server must still serve after it has dropped a silent client.
  auto next = connect(*server);
  EXPECT_THAT(get(next), EndsWith("hello"));
}

TEST(LoopbackServer, AClientBeyondTheLimitClosesTheOldest) {
  const auto server = serve({.connections = 2, .idle = 1h});
  auto oldest = connect(*server);
  auto older = connect(*server);
  // The third of two allowed: `oldest` is closed without an answer, while the others are still
  // served.
  auto newest = connect(*server);
  EXPECT_EQ(read_to_end(oldest), "");
  EXPECT_THAT(get(older), EndsWith("hello"));
  EXPECT_THAT(get(newest), EndsWith("hello"));
}

}  // namespace
}  // namespace velmor::os
