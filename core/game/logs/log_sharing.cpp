/*
 * Takes the end of a live or saved log, as much as the limits allow, and uploads it to the paste
 * service. Both kinds of log go through the same excerpt, which is filled from the last line to
 * the first. A live log is fetched page by page from its end, so a long one costs no more requests
 * than the excerpt needs. The service's answer is checked before a link is made from it.
 */
#include "game/logs/log_sharing.h"

#include <algorithm>

#include "base/build_settings.h"
#include "game/logs/saved_logs.h"
#include "net/hosts.h"

namespace velmor {
namespace {

struct Paste {
  std::string content;
  std::string_view source = product_name;
};

struct PasteAnswer {
  bool success = false;
  std::string id;
};

}  // namespace

template <>
constexpr auto json::fields<LiveLogSource> = json::record("Live", json::field<&LiveLogSource::session>("session"));
VELMOR_JSON_RECORD(LiveLogSource);

template <>
constexpr auto json::fields<SavedLogSource> = json::record("Saved", json::field<&SavedLogSource::name>("name"));
VELMOR_JSON_RECORD(SavedLogSource);

template <>
constexpr auto json::fields<Paste> = json::record("Paste",  //
                                                  json::field<&Paste::content>("content"),
                                                  json::field<&Paste::source>("source"));

// A null `id` reads as empty, so it reaches the upload's own check instead of failing as invalid
// JSON.
template <>
constexpr auto json::fields<PasteAnswer> = json::record("PasteAnswer",  //
                                                        json::field<&PasteAnswer::success>("success"),
                                                        json::field<&PasteAnswer::id>("id").defaulted_on_null());

namespace {

/// As much of a log's end as the service takes, gathered backwards.
class Excerpt {
 public:
  /// Puts the lines of `text` in front of those gathered so far, until the excerpt is full.
  void prepend(std::string_view text) {
    // An empty text counts as one empty line, so that a blank message keeps its place in the log.
    auto lines = text.empty() ? std::vector{text} : split_lines(text);
    for (; !lines.empty() && !is_full_; lines.pop_back()) {
      // The extra byte is the line break that joining adds: "c" and then "ab" in front of it count
      // 1 + 3, the length of "ab\nc".
      bytes_ += lines.back().size() + (newest_first_.empty() ? 0 : 1);
      // A line that would pass a limit is left out whole. The excerpt is full only once a line has
      // been refused, so exactly 25,000 lines do not make it full yet.
      is_full_ = newest_first_.size() == max_lines || bytes_ > max_bytes;
      if (!is_full_) newest_first_.emplace_back(lines.back());
    }
  }

  bool is_full() const { return is_full_; }

  // Reverses the lines in place, so it can be called only on an excerpt that is given up.
  std::string text() && {
    std::ranges::reverse(newest_first_);
    return join(newest_first_, "\n");
  }

 private:
  static constexpr std::size_t max_lines = 25'000;
  static constexpr std::size_t max_bytes = 10 << 20;

  std::vector<std::string> newest_first_;
  std::size_t bytes_ = 0;
  bool is_full_ = false;
};

Result<> gather_live_log(Excerpt& excerpt, const ProcessHost& host, Uuid id, std::uint64_t session) {
  const auto page_at = [&](std::uint64_t offset) -> Result<LiveLogPage> {
    auto page = TRY(host.live_log_page_for(id, session, offset));
    // Checked on every page, since a game started meanwhile would otherwise mix its lines with
    // those of the earlier run.
    if (page.session != session) return fail("The live log session has changed");
    return page;
  };

  // Only the total is used of this answer. It fixes the end, so lines logged during the gathering
  // are left out.
  auto end = TRY(page_at(std::numeric_limits<std::uint64_t>::max())).total;
  while (end > 0 && !excerpt.is_full()) {
    // The minimum keeps the unsigned subtraction from wrapping. With 2500 lines the pages start at
    // 1476, 452 and 0, and of the last one only the first 452 lines are taken.
    const auto start = end - std::min(end, live_log_page_lines);
    const auto page = TRY(page_at(start));
    for (; end > start; --end) excerpt.prepend(page.messages[end - start - 1].text);
  }
  return {};
}

Result<std::string> upload_log_paste(const HttpClient& http, std::string text) {
  auto body = TRY(json::write(Paste{std::move(text)}));
  auto request = HttpRequest::post_json(https_url(hosts::log_paste_api, "/1/log"), std::move(body));
  request.timeout = 30s;
  request.body_limit = 1 << 20;

  const auto response = TRY(http.send(request).context("The log sharing service is unreachable"));
  TRY(response.require_success().context("The log sharing service did not accept this log"));
  const auto answer =
      TRY(json::read<PasteAnswer>(response.body).context("The log sharing service’s response was invalid"));
  // The service can report a refusal in the body of a response whose status is a success.
  if (!answer.success) return fail("The log sharing service did not accept this log");
  // The id becomes part of an address, so a slash or a question mark in it must not get through.
  // Emptiness needs its own test, because `all_of` holds for an empty string.
  if (answer.id.empty() || !std::ranges::all_of(answer.id, is_ascii_alphanumeric)) {
    return fail("The log sharing service returned no share link");
  }
  return https_url(hosts::log_paste_pages, "/" + answer.id);
}

}  // namespace

Result<std::string> share_instance_log(const HttpClient& http, const ProcessHost& host, const Instance& instance,
                                       const LogSource& source) {
  Excerpt excerpt;
  if (const auto* live = std::get_if<LiveLogSource>(&source)) {
    TRY(gather_live_log(excerpt, host, instance.id, live->session));
  } else {
    const auto log = TRY(read_saved_log(instance.directory, std::get<SavedLogSource>(source).name, host.redactor()));
    excerpt.prepend(log);
  }

  auto text = std::move(excerpt).text();
  // A log of nothing but blanks is refused here, before anything is sent.
  if (trim(text).empty()) return fail("This log is empty");
  return upload_log_paste(http, std::move(text));
}

}  // namespace velmor
