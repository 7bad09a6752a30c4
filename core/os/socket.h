// TCP connections to strangers. Every wait has a deadline, so a peer that goes silent or drips bytes holds nothing up.
#pragma once

#include "os/file.h"

namespace velmor::os {

/// Whether the text is an IPv4 or IPv6 address, and not a name.
bool is_ip_address(const std::string& text);

/// A missed deadline fails with `timed_out`.
class TcpStream {
 public:
  static Result<TcpStream> connect(const std::string& ip_address, std::uint16_t port, Clock::time_point deadline);

  Result<> write(std::string_view bytes, Clock::time_point deadline);
  /// Fails when the peer closes the connection first.
  Result<std::string> read_exactly(std::size_t size, Clock::time_point deadline);

 private:
  explicit TcpStream(Descriptor socket) : socket_(std::move(socket)) {}

  Result<> wait_until_ready(short event, Clock::time_point deadline) const;

  Descriptor socket_;
};

}  // namespace velmor::os
