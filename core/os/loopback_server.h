// A small HTTP server that only this machine can reach. It answers on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/result.h"
#include "base/time.h"

namespace velmor::os {

class LoopbackServer {
 public:
  struct Request {
    std::string_view method;
    /// Both are still percent-encoded.
    std::string_view path;
    std::string_view query;
  };

  /// The body is left out of the answer to a HEAD request.
  struct Response {
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };

  using Handler = std::function<Response(const Request&)>;

  /// A connection serves one request and is then closed, so only a client that has not finished its request holds
  /// one open. Such clients cannot hold descriptors without end.
  struct Limits {
    /// Open at once; a further client makes the oldest of them close.
    std::size_t connections;
    /// How long a client may take to send its request.
    Milliseconds idle;
  };

  /// On 127.0.0.1, at a port that the system picks.
  static Result<std::unique_ptr<LoopbackServer>> start(Handler handler, Limits limits);
  ~LoopbackServer();

  std::uint16_t port() const;

 private:
  struct State;
  explicit LoopbackServer(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace velmor::os
