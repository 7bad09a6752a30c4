// How every sign-in request is sent and its answer read. Answers hold tokens, so no failure here ever quotes one.
#pragma once

#include <boost/json/fwd.hpp>

#include "net/http.h"

namespace velmor {

/// For one thread at a time.
class ServiceConnection {
 public:
  ServiceConnection(HttpClient http, std::stop_token stop) : http_(std::move(http)), stop_(std::move(stop)) {}

  /// An overloaded or failing service is a failure; any other status is the caller's to judge.
  Result<HttpResponse> send(HttpRequest request);

  /// The time on the services' clocks, which need not be this machine's.
  Time now() const { return WallClock::now() + clock_offset_; }

 private:
  HttpClient http_;
  std::stop_token stop_;
  Time::duration clock_offset_{};
};

/// Null when the body is not JSON.
boost::json::value answer_of(const HttpResponse& response);

/// The text at a JSON pointer. `service` is named in the failure.
Result<std::string> required_text(const boost::json::value& answer, std::string_view pointer, std::string_view service);

}  // namespace velmor
