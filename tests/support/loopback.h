// A server on a free loopback port, for the unit tests of code that opens sockets itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace velmor::test {

/// Answers each datagram, or the first bytes of each connection.
class LoopbackServer {
 public:
  enum Protocol { Udp, Tcp };
  /// An empty answer is not sent.
  using Answer = std::function<std::string(std::string request)>;

  LoopbackServer(Protocol protocol, Answer answer);
  ~LoopbackServer();

  std::uint16_t port() const { return port_; }

 private:
  void serve_one(Protocol protocol, const Answer& answer) const;

  int socket_;
  std::uint16_t port_;
  std::jthread thread_;
};

}  // namespace velmor::test
