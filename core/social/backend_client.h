// Requests to the maker's backend. A game credential goes there, so its host is a build setting without a default: a
// launcher that was built without one sends nothing.
#pragma once

#include "net/http.h"

namespace velmor {

bool has_backend();

/// `path` lies below the API's base. Without a `token` the request carries no credential.
HttpRequest backend_request(std::string method, std::string_view path, std::string_view token = {});

class BackendClient {
 public:
  explicit BackendClient(std::string user_agent) : http_({.user_agent = std::move(user_agent)}) {}

  /// Any answer is a success here, whatever its status.
  Result<HttpResponse> send(const HttpRequest& request) const;

 private:
  HttpClient http_;
};

/// Fails, in the player's words, for every status but a success.
Result<> describe_backend_error(const HttpResponse& response);

}  // namespace velmor
