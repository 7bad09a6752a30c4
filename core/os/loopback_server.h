// A small HTTP server that only this machine can reach. It answers on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/result.h"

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

  /// On 127.0.0.1, at a port that the system picks.
  static Result<std::unique_ptr<LoopbackServer>> start(Handler handler);
  ~LoopbackServer();

  std::uint16_t port() const;

 private:
  struct State;
  explicit LoopbackServer(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace velmor::os
