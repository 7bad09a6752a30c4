// One libcurl handle with the connections that it keeps open. It makes single exchanges and knows no redirects.
#pragma once

#include <curl/curl.h>

#include "net/http.h"

namespace velmor {

/// For one thread at a time.
class Connection {
 public:
  Connection();
  Connection(const Connection&) = delete;
  ~Connection();

  /// Sends `request` to `url`, which stands in for the request's own address.
  Result<HttpResponse> exchange(const HttpOptions& options, const HttpRequest& request, const Url& url,
                                const BodySink& sink);

  /// The host that it spoke to last.
  const std::string& host() const { return host_; }

 private:
  struct Transfer;

  void configure(const HttpOptions& options, const HttpRequest& request, const Url& url, Transfer& transfer);
  CURLcode perform(const HttpOptions& options, const std::stop_token& stop, Transfer& transfer);

  CURL* handle_;
  /// Holds the open connections and the parsed certificates, and lets a stop request interrupt the wait.
  CURLM* driver_;
  std::string host_;
};

}  // namespace velmor
