/*
 * Sends requests over pooled connections and follows redirects in a loop of its own.
 * `HttpClient::stream` checks the headers and parses the address; then, hop by hop, it has the
 * pool make one exchange and rewrites its own copy of the request for the next. The readers of a
 * response turn raw header text into numbers, times and errors. Copies of a client share the pool,
 * whose idle list is locked just while a connection is taken out or put back, so transfers can run
 * side by side.
 */
#include "net/http.h"

#include <algorithm>

#include "base/guarded.h"
#include "base/text.h"
#include "net/connection.h"

namespace velmor {
namespace {

// `curl_getdate` answers -1 for text that it cannot read, so the lower bound turns such a failure,
// and a date before 1970, into no value.
std::optional<Time> parse_http_date(std::string_view text) {
  constexpr std::time_t year_2200 = 7'258'118'400;
  const auto seconds = curl_getdate(std::string(text).c_str(), nullptr);
  return seconds >= 0 && seconds < year_2200 ? std::optional(WallClock::from_time_t(seconds)) : std::nullopt;
}

bool is_redirect(int status) { return (status >= 301 && status <= 303) || status == 307 || status == 308; }

// The error names the header but not its value, which may be a credential.
Result<> check_headers(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_valid_header_value(value)) return fail("Invalid value for the {} header", name);
  }
  return {};
}

/// Turns `request` into the one that follows a redirect from `from` to `to`.
Result<> follow(HttpRequest& request, const HttpResponse& from, const Url& to) {
  if (request.check_redirect) TRY(request.check_redirect(to));
  // A default port is stored as none, so a written :443 still counts as the same place, while
  // :8443 does not.
  const bool leaves_host = to.host != from.url.host || to.port != from.url.port;
  // The hop's copy is emptied for good: a later redirect back to the first host does not bring the
  // headers back.
  if (leaves_host) request.headers.clear();
  if (from.status < 307 && request.method != "HEAD") {
    request.method = "GET";
    request.body.clear();
  }
  // A 302 has dropped the body by now, so a form sent elsewhere goes on as a bare GET; a 307 keeps
  // it and fails here.
  if (leaves_host && !request.body.empty()) return fail("{} redirected a submission to another host", from.url.host);
  return {};
}

}  // namespace

bool is_http_status(const CoreError& error, int status) {
  const auto* failure = error.cause<StatusFailure>();
  return failure && failure->status == status;
}

// A tab is a control character but legal inside a header value, so it becomes a blank before the
// check.
bool is_valid_header_value(std::string_view value) {
  return !contains_control_character(replace_all(value, "\t", " "));
}

bool is_plain_header_text(std::string_view value) {
  // Bytes from 0x80 up fail on either kind of `char`: signed they are below the blank, unsigned
  // they are above the tilde.
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

HttpRequest HttpRequest::post_json(std::string url, std::string json) {
  return {"POST", std::move(url), {{"Content-Type", "application/json"}}, std::move(json)};
}

HttpRequest HttpRequest::post_form(std::string url, const Parameters& form) {
  return {"POST", std::move(url), {{"Content-Type", "application/x-www-form-urlencoded"}}, encode_parameters(form)};
}

// Names are compared exactly and the first of several equal ones wins. The view points into
// `headers` and must not outlive them.
std::optional<std::string_view> HttpResponse::header(std::string_view lower_case_name) const {
  const auto found = std::ranges::find(headers, lower_case_name, &Headers::value_type::first);
  return found != headers.end() ? std::optional<std::string_view>(found->second) : std::nullopt;
}

std::optional<std::uint64_t> HttpResponse::content_length() const {
  return parse_integer<std::uint64_t>(header("content-length").value_or(""));
}

std::optional<Time> HttpResponse::date() const { return parse_http_date(header("date").value_or("")); }

std::optional<std::uint64_t> HttpResponse::retry_after_seconds() const {
  const auto text = header("retry-after").value_or("");
  if (const auto seconds = parse_integer<std::uint64_t>(text)) return seconds;
  const auto time = parse_http_date(text);
  if (!time) return std::nullopt;
  // Measured by the server's own clock where it sent one, so a wrong local clock does not distort
  // the wait. A Date of 12:00:00 with a retry at 12:00:30 gives 30; a time already past gives 0.
  return std::max(std::chrono::ceil<Seconds>(*time - date().value_or(WallClock::now())), 0s).count();
}

Result<> HttpResponse::require_success() const {
  if (is_success()) return {};
  const auto kind = status >= 500 ? "server error" : status >= 400 ? "client error" : "redirect";
  const auto query = url.query ? "?" + *url.query : "";
  return fail(
      CoreError(fmt::format("HTTP status {} ({}) for url (https://{}{}{})", kind, status, url.host, url.path, query),
                StatusFailure{status, retry_after_seconds()}));
}

Result<> HttpResponse::reject_error_status() const {
  if (status < 400 || status > 599) return {};
  return require_success();
}

class HttpClient::Pool {
 public:
  explicit Pool(HttpOptions options) : options_(std::move(options)) {}

  Result<HttpResponse> exchange(const HttpRequest& request, const Url& url, const BodySink& sink) {
    // Each hop passes here, so a redirect to plain http fails as well.
    if (url.scheme != "https") return fail("Only https addresses are allowed");
    auto connection = borrow(url.host);
    auto response = connection->exchange(options_, request, url, sink);
    // A connection returns to the list after a failed exchange too. When 16 are idle already, it
    // is closed on return, after the lock is released.
    if (const auto idle = idle_.lock(); idle->size() < max_idle) idle->push_back(std::move(connection));
    return response;
  }

 private:
  static constexpr std::size_t max_idle = 16;

  /// For preference one that is connected to the host already.
  std::unique_ptr<Connection> borrow(const std::string& host) {
    const auto idle = idle_.lock();
    if (idle->empty()) return std::make_unique<Connection>();
    const auto connected = std::ranges::find(idle->rbegin(), idle->rend(), host, &Connection::host);
    // `base()` lies one past the match: for hosts a, b, a and a wanted a, it is the end, and the
    // step back gives index 2. With no match, the connection that has been idle longest is taken
    // over.
    const auto chosen = connected != idle->rend() ? std::prev(connected.base()) : idle->begin();
    auto connection = std::move(*chosen);
    idle->erase(chosen);
    return connection;
  }

  HttpOptions options_;
  Guarded<std::vector<std::unique_ptr<Connection>>> idle_;
};

HttpClient::HttpClient(HttpOptions options) : pool_(std::make_shared<Pool>(std::move(options))) {}

Result<HttpResponse> HttpClient::send(const HttpRequest& request) const { return stream(request, nullptr); }

Result<HttpResponse> HttpClient::stream(const HttpRequest& request, const BodySink& sink) const {
  TRY(check_headers(request.headers));
  auto url = TRY(Url::parse(request.url));
  auto hop = request;
  const Stopwatch running;

  for (int redirects = 0;; ++redirects) {
    auto response = TRY(pool_->exchange(hop, url, sink));
    const auto location = response.header("location");
    if (!is_redirect(response.status) || !location || request.redirect_limit == 0) return response;
    // With a limit of 10, ten redirects are followed and an eleventh fails.
    if (redirects == request.redirect_limit) return fail("Too many redirects from {}", url.host);

    url = TRY(url.resolve(*location));
    TRY(follow(hop, response, url));
    // The hops share one budget: of 30 s with 12 s spent, 18 s remain. The floor keeps the value
    // above zero, which libcurl takes as no limit.
    if (request.timeout) hop.timeout = std::max(*request.timeout - running.elapsed(), 1ms);
  }
}

}  // namespace velmor
