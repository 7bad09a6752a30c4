/*
 * Carries out one HTTPS request at a time over a pair of libcurl handles that live as long as the
 * Connection. exchange puts a Transfer on its stack, configure gives libcurl its address, and
 * perform drives the exchange until it ends, falls silent or is stopped. Meanwhile libcurl calls
 * back into the Transfer, which gathers status and headers and passes body blocks to the sink or
 * into memory.
 */
#include "net/connection.h"

#include "base/cleanup.h"
#include "base/text.h"
#include "base/workers.h"
#include "os/environment.h"

namespace velmor {

/// What libcurl's callbacks work on during one exchange.
struct Connection::Transfer {
  const HttpRequest& request;
  const BodySink& sink;
  HttpResponse response;
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> request_headers{nullptr, curl_slist_free_all};
  /// Why the receiving side ended the transfer.
  Result<> accepted;
  Stopwatch silence;

  void take_header(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      // In "HTTP/1.1 200 OK" the space is at index 8, so the three characters from 9 on give 200.
      // A new status line begins a new answer, for instance after an interim 100, so the headers
      // gathered before it are dropped.
      response.status = parse_integer<int>(line.substr(line.find(' ') + 1, 3)).value_or(0);
      response.headers.clear();
    } else if (const auto colon = line.find(':'); colon != line.npos) {
      response.headers.emplace_back(to_ascii_lower(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
  }

  Result<> take_body(std::string_view block) {
    // The sink gets the body of a successful answer alone; an error's text is gathered in memory,
    // under the limit.
    if (sink && response.is_success()) return sink(response, block);
    // Checked before the block is added: with a limit of 10 and 8 bytes held, a block of 4 would
    // make 12 and is refused.
    if (response.body.size() + block.size() > request.body_limit) {
      return fail("The answer from {} is too large", response.url.host);
    }
    response.body += block;
    return {};
  }

  static std::size_t on_header(char* data, std::size_t, std::size_t size, void* context) {
    static_cast<Transfer*>(context)->take_header({data, size});
    return size;
  }

  static std::size_t on_body(char* data, std::size_t, std::size_t size, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    // An exception must not unwind through libcurl.
    transfer.accepted = contain_panic([&] { return transfer.take_body({data, size}); });
    // Body blocks alone restart the count, so connecting and waiting for headers use up the idle
    // timeout.
    transfer.silence.restart();
    return transfer.accepted ? size : CURL_WRITEFUNC_ERROR;
  }
};

Connection::Connection() {
  // A local static is initialized once, even when several threads build their first connections
  // together.
  [[maybe_unused]] static const auto initialized = curl_global_init(CURL_GLOBAL_DEFAULT);
  handle_ = curl_easy_init();
  driver_ = curl_multi_init();
  curl_multi_setopt(driver_, CURLMOPT_MAXCONNECTS, 8L);
}

Connection::~Connection() {
  curl_easy_cleanup(handle_);
  curl_multi_cleanup(driver_);
}

Result<HttpResponse> Connection::exchange(const HttpOptions& options, const HttpRequest& request, const Url& url,
                                          const BodySink& sink) {
  host_ = url.host;
  Transfer transfer{request, sink, {.url = url}};
  configure(options, request, url, transfer);
  const auto status = perform(options, request.stop, transfer);

  // Comes before the status, which would merely say that writing failed when the sink or the limit
  // ended the transfer.
  TRY(std::move(transfer.accepted));
  if (status == CURLE_OK) return std::move(transfer.response);
  // The host alone: a path or a query may hold a secret.
  return fail(CoreError(fmt::format("The request to {} failed: {}", url.host, curl_easy_strerror(status)),
                        TransportFailure{.timed_out = status == CURLE_OPERATION_TIMEDOUT}));
}

void Connection::configure(const HttpOptions& options, const HttpRequest& request, const Url& url, Transfer& transfer) {
  const auto set = [&](CURLoption option, auto value) { curl_easy_setopt(handle_, option, value); };
  // Clears the last request's options, some of which point to a Transfer that is gone; open
  // connections are kept.
  curl_easy_reset(handle_);
  set(CURLOPT_URL, url.text.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, options.user_agent.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout.count());
  set(CURLOPT_TIMEOUT_MS, request.timeout.value_or(0ms).count());
  set(CURLOPT_BUFFERSIZE, 64L * 1024);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Documents may come compressed. A file must arrive as the bytes that its size and digest describe.
  if (!transfer.sink) set(CURLOPT_ACCEPT_ENCODING, "");

  // With a certificate folder set, libcurl would parse the whole bundle again for every connection.
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  if (const auto bundle = os::environment_variable("SSL_CERT_FILE"); bundle && !bundle->empty()) {
    set(CURLOPT_CAINFO, bundle->c_str());
  }

  if (request.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set(CURLOPT_POSTFIELDS, request.body.data());
  }

  const auto add_header = [&](const std::string& line) {
    // release comes first because append returns the head of the same list, which reset would
    // otherwise free.
    transfer.request_headers.reset(curl_slist_append(transfer.request_headers.release(), line.c_str()));
  };
  for (const auto& [name, value] : request.headers) add_header(fmt::format("{}: {}", name, value));
  // An empty value takes back a header that libcurl would add by itself.
  add_header("Expect:");
  add_header("Content-Type:");
  set(CURLOPT_HTTPHEADER, transfer.request_headers.get());

  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, &transfer);
}

CURLcode Connection::perform(const HttpOptions& options, const std::stop_token& stop, Transfer& transfer) {
  curl_multi_add_handle(driver_, handle_);
  // Detaches on every return, so that the handle can be set up and added again for the next
  // request.
  const Cleanup detach([&] { curl_multi_remove_handle(driver_, handle_); });
  // A stop from another thread ends the poll early, and the loop's condition then sees it.
  const std::stop_callback interrupt(stop, [&] { curl_multi_wakeup(driver_); });

  while (!stop.stop_requested()) {
    int count = 0;
    if (curl_multi_perform(driver_, &count) != CURLM_OK) return CURLE_FAILED_INIT;
    if (const auto* done = curl_multi_info_read(driver_, &count)) return done->data.result;

    // With an idle timeout of 30 s and 12 s of silence, the poll below waits 18 s at most.
    const auto patience = options.idle_timeout - transfer.silence.elapsed();
    if (patience <= 0ms) return CURLE_OPERATION_TIMEDOUT;
    curl_multi_poll(driver_, nullptr, 0, static_cast<int>(patience.count()), nullptr);
  }
  return CURLE_ABORTED_BY_CALLBACK;
}

}  // namespace velmor
