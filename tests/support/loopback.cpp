/*
 * Binds a socket to the loopback address and answers one request at a time on its own thread,
 * until the destructor wakes and joins that thread.
 */
#include "support/loopback.h"

#include <netinet/in.h>
#include <unistd.h>

#include <stdexcept>

namespace velmor::test {

LoopbackServer::LoopbackServer(Protocol protocol, Answer answer)
    : socket_(socket(AF_INET, (protocol == Udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0)) {
  // The port stays zero, so the kernel picks a free one, which getsockname then writes back into
  // this address.
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(socket_, generic, size) != 0 || getsockname(socket_, generic, &size) != 0) {
    throw std::runtime_error("no loopback port is free");
  }
  port_ = ntohs(address.sin_port);
  if (protocol == Tcp) listen(socket_, 1);
  thread_ = std::jthread([this, protocol, answer = std::move(answer)](std::stop_token stop) {
    while (!stop.stop_requested()) serve_one(protocol, answer);
  });
}

LoopbackServer::~LoopbackServer() {
  thread_.request_stop();
  // Wakes a thread blocked in accept4 or recvfrom; the stop request comes first, so the loop ends
  // instead of blocking again.
  shutdown(socket_, SHUT_RDWR);
  thread_.join();
  close(socket_);
}

void LoopbackServer::serve_one(Protocol protocol, const Answer& answer) const {
  // UDP gets a duplicate, so the close below leaves socket_ open for the next datagram.
  const int connection = protocol == Tcp ? accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC) : dup(socket_);
  if (connection < 0) return;
  sockaddr peer;
  socklen_t peer_size = sizeof peer;
  std::string request(4096, '\0');
  const auto size = recvfrom(connection, request.data(), request.size(), 0, &peer, &peer_size);
  const auto reply = size > 0 ? answer(request.substr(0, size)) : "";
  if (!reply.empty()) sendto(connection, reply.data(), reply.size(), MSG_NOSIGNAL, &peer, peer_size);
  close(connection);
}

}  // namespace velmor::test
