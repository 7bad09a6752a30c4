/*
 * Checks `ping_server_status` and `parse_server_address` without leaving the machine.
 * `name_server` answers DNS questions over UDP, `game_server` sends a fixed status answer over
 * TCP, and `ping` points a resolver at the former. The two game servers differ in the digit of
 * their description, which tells the tests which port was reached.
 */
#include "game/servers/server_ping.h"

#include "support/loopback.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace std::string_literals;
using namespace test;

std::string two_bytes(std::size_t number) { return {static_cast<char>(number >> 8), static_cast<char>(number)}; }

// `host` comes as length-prefixed labels, such as "\1a\4test" for a.test; the zero byte added here
// ends the name. The weight between priority and port stays 0.
std::string service_record(std::uint16_t priority, std::uint16_t port, const std::string& host) {
  return two_bytes(priority) + two_bytes(0) + two_bytes(port) + host + '\0';
}

/// Answers the game's SRV question with `services`, and puts every host at 127.0.0.1.
LoopbackServer name_server(std::vector<std::string> services) {
  return {LoopbackServer::Udp, [services](std::string query) {
            // The name starts after the 12-byte header; the 5 covers its closing zero and two
            // bytes each of type and class.
            const auto question = query.substr(12, query.find('\0', 12) + 5 - 12);
            const auto type_and_class = question.substr(question.size() - 4);
            std::vector<std::string> records;
            // Type 33, octal 41, is SRV and type 1 is A. Other questions get an answer with no
            // records.
            if (question == "\12_minecraft\4_tcp\4play\4test\0\0\41\0\1"s) records = services;
            if (type_and_class == "\0\1\0\1"s) records = {"\177\0\0\1"s};

            auto answer = query.substr(0, 2) + "\x81\x80\0\1"s + two_bytes(records.size()) + "\0\0\0\0"s + question;
            for (const auto& data : records) {
              // 0xC00C points back to offset 12, where the question holds the name.
              answer += "\xc0\x0c" + type_and_class + "\0\0\0\1"s + two_bytes(data.size()) + data;
            }
            return answer;
          }};
}

Result<ServerStatus> ping(const LoopbackServer& names, const ServerAddress& address, Milliseconds time = 60s) {
  auto resolver = must(os::Resolver::open(fmt::format("127.0.0.1:{}", names.port())));
  return ping_server_status(resolver, address, -1, Clock::now() + time);
}

// The lengths are octal: 17 bytes of JSON, then 19 with the packet id and the JSON's length byte.
// They hold only for a description of one character.
LoopbackServer game_server(char description) {
  return {LoopbackServer::Tcp, [=](std::string) { return "\23\0\21{\"description\":"s + description + "}"; }};
}

TEST(ServerPing, FollowsThePreferredServiceRecordUnlessAPortIsGiven) {
  const auto preferred = game_server('1');
  const auto backup = game_server('2');
  // The preferred record, with the lower priority number, stands second, so taking the first would
  // reach `backup`.
  const auto names =
      name_server({service_record(20, backup.port(), "\1b\4test"), service_record(10, preferred.port(), "\1a\4test")});

  EXPECT_EQ(must(ping(names, {"play.test"})).description.text, "1");
  EXPECT_EQ(must(ping(names, {"play.test", backup.port()})).description.text, "2");
}

TEST(ServerPing, GivesUpWhenTheNameLeadsNowhere) {
  // An empty host leaves only the root name, by which an SRV record says that the service is not
  // offered.
  EXPECT_EQ(outcome(ping(name_server({service_record(0, 0, "")}), {"play.test"})), "Server service unavailable");

  const LoopbackServer silent(LoopbackServer::Udp, [](std::string) { return ""; });
  EXPECT_EQ(outcome(ping(silent, {"play.test"}, 200ms)), "Server did not respond");
}

// Colons without brackets all belong to the host, so no port can follow them. An empty port is an
// error, not the default, and 65536 is one past the highest.
TEST(ServerAddress, IsReadAsPlayersWriteIt) {
  for (const auto& [text, expected] : {
           std::pair{"Play.Example.org", "play.example.org 25565"},
           {"10.0.0.1:25570", "10.0.0.1 25570"},
           {"[::1]:80", "::1 80"},
           {"2001:db8::1", "2001:db8::1 25565"},
           {"[::1", "Invalid server address"},
           {"[::1]80", "Invalid server address"},
           {":80", "Missing server host"},
           {"user@host/path", "Invalid server host"},
           {"host:65536", "Invalid server port"},
           {"host:", "Invalid server port"},
       }) {
    const auto address = parse_server_address(text);
    EXPECT_EQ(address ? fmt::format("{} {}", address->host, address->port) : outcome(address), expected);
  }
}

}  // namespace
}  // namespace velmor
