/*
 * Drives a non-blocking TCP socket against a deadline. Connecting, writing and reading all wait in
 * `wait_until_ready`, and the last two repeat wait and transfer until the wanted bytes are
 * through. The deadline is a point in time, so it bounds the whole call, however many rounds that
 * takes.
 */
#include "os/socket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>

#include "os/system_call.h"

namespace velmor::os {
namespace {

using SocketAddress = std::unique_ptr<addrinfo, void (*)(addrinfo*)>;

/// Null for what is no address. Nothing is looked up.
SocketAddress parse_address(const std::string& ip_address, std::uint16_t port) {
  const addrinfo hints{.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV, .ai_socktype = SOCK_STREAM};
  addrinfo* parsed = nullptr;
  const bool is_valid = getaddrinfo(ip_address.c_str(), std::to_string(port).c_str(), &hints, &parsed) == 0;
  // `unique_ptr` does not call its deleter for null, so `freeaddrinfo` only sees real results.
  return {is_valid ? parsed : nullptr, freeaddrinfo};
}

}  // namespace

bool is_ip_address(const std::string& text) { return parse_address(text, 0) != nullptr; }

Result<TcpStream> TcpStream::connect(const std::string& ip_address, std::uint16_t port, Clock::time_point deadline) {
  const auto address = parse_address(ip_address, port);
  if (!address) return fail(CoreError::from_system(EINVAL));
  TcpStream stream(Descriptor(socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)));
  if (!stream.socket_) return last_error();

  const int number = stream.socket_.number();
  // EINPROGRESS means that the attempt goes on. The socket turns writable when it is over, also
  // after a refusal, so only SO_ERROR below tells success from failure.
  if (::connect(number, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) return last_error();
  TRY(stream.wait_until_ready(POLLOUT, deadline));
  int error = 0;
  socklen_t size = sizeof error;
  TRY(check(getsockopt(number, SOL_SOCKET, SO_ERROR, &error, &size)));
  if (error != 0) return fail(CoreError::from_system(error));
  return stream;
}

Result<> TcpStream::write(std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    TRY(wait_until_ready(POLLOUT, deadline));
    // MSG_NOSIGNAL turns a closed connection into an error; otherwise SIGPIPE could end the
    // process. `send` may take only some of the bytes, and the rest waits for the next round.
    const auto count = send(socket_.number(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno != EAGAIN) return last_error();
    if (count > 0) bytes.remove_prefix(count);
  }
  return {};
}

Result<std::string> TcpStream::read_exactly(std::size_t size, Clock::time_point deadline) {
  std::string bytes(size, '\0');
  for (std::size_t filled = 0; filled < size;) {
    TRY(wait_until_ready(POLLIN, deadline));
    const auto count = recv(socket_.number(), bytes.data() + filled, size - filled, 0);
    if (count == 0) return fail(CoreError::from_system(ECONNRESET));
    if (count < 0 && errno != EAGAIN) return last_error();
    if (count > 0) filled += count;
  }
  return bytes;
}

Result<> TcpStream::wait_until_ready(short event, Clock::time_point deadline) const {
  pollfd watched{socket_.number(), event};
  const int ready = uninterrupted([&] {
    // Computed anew for each `poll`. Rounding up makes 0.4 ms a wait of 1 ms; rounded down, it
    // would be a timeout too early.
    const auto left = std::chrono::ceil<Milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? poll(&watched, 1, static_cast<int>(left)) : 0;
  });
  return ready == 0 ? fail(CoreError::from_system(ETIMEDOUT)) : check(ready);
}

}  // namespace velmor::os
