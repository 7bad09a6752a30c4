// The HTTP client: https only, certificates always checked, connections kept between requests. It follows redirects
// itself, so that every hop can be checked and a credential never travels on to another host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/time.h"
#include "net/url.h"

namespace velmor {

/// The cause of a failure in which no complete answer arrived.
struct TransportFailure {
  bool timed_out = false;
};

/// The cause of a failure made by `HttpResponse::require_success`.
struct StatusFailure {
  int status = 0;
  std::optional<std::uint64_t> retry_after_seconds;
};

/// Whether the server answered with this status.
bool is_http_status(const CoreError& error, int status);

using Headers = std::vector<std::pair<std::string, std::string>>;

bool is_valid_header_value(std::string_view value);
/// Whether a received header value reads as text: visible ASCII and tabs alone.
bool is_plain_header_text(std::string_view value);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  /// Dropped when a redirect leaves the host.
  Headers headers;
  std::string body;
  /// For the whole request. Without one, only silence ends it.
  std::optional<Milliseconds> timeout;
  /// Of a body that is kept in memory.
  std::size_t body_limit = 256 << 20;
  /// With 0, a redirect is returned as the response.
  int redirect_limit = 10;
  /// May refuse the address that a redirect names.
  std::function<Result<>(const Url&)> check_redirect;
  std::stop_token stop;

  static HttpRequest post_json(std::string url, std::string json);
  static HttpRequest post_form(std::string url, const Parameters& form);
};

struct HttpResponse {
  int status = 0;
  /// After redirects.
  Url url;
  /// With names in lower case.
  Headers headers;
  std::string body;

  bool is_success() const { return status >= 200 && status < 300; }
  std::optional<std::string_view> header(std::string_view lower_case_name) const;
  std::optional<std::uint64_t> content_length() const;
  /// The server's clock, from the Date header.
  std::optional<Time> date() const;
  /// The Retry-After header, in either of its forms.
  std::optional<std::uint64_t> retry_after_seconds() const;

  Result<> require_success() const;
  /// Fails only for a client or a server error: a service whose every other answer is read as it stands.
  Result<> reject_error_status() const;
};

/// Receives the body of a successful response block by block; its failure ends the transfer and is returned.
using BodySink = std::function<Result<>(const HttpResponse& head, std::string_view block)>;

struct HttpOptions {
  std::string user_agent = "ZaviruvEzodov/0.1.0";
  Milliseconds connect_timeout = 20s;
  /// How long the server may stay silent.
  Milliseconds idle_timeout = 300s;
};

/// Safe to use from many threads. Copies share their connections.
class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});

  /// Any answer is a success here, whatever its status.
  Result<HttpResponse> send(const HttpRequest& request) const;
  /// As `send`, but a successful response's body goes to `sink` and not into memory.
  Result<HttpResponse> stream(const HttpRequest& request, const BodySink& sink) const;

 private:
  class Pool;
  std::shared_ptr<Pool> pool_;
};

}  // namespace velmor
