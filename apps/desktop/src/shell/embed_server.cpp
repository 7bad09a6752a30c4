#include "shell/embed_server.h"

#include <algorithm>

#include "base/build_settings.h"
#include "base/text.h"
#include "net/hosts.h"
#include "net/url.h"

namespace velmor {
namespace {

using Request = os::LoopbackServer::Request;
using Response = os::LoopbackServer::Response;

constexpr std::string_view route = "/youtube/";

/// A window asks for one page per video, on a handful of connections at most; a client that holds more, or sits
/// silent for half a minute, is no player.
constexpr os::LoopbackServer::Limits limits{.connections = 32, .idle = 30s};

// This is a format string: the doubled braces in the style come out as single ones, and the lone
// pair in src takes the player's address.
constexpr auto page_template = R"html(<!doctype html>
<html lang="en">
<meta charset="utf-8">
<title>YouTube video</title>
<style>html,body,iframe{{width:100%;height:100%;margin:0;border:0;display:block;background:#000}}</style>
<iframe title="YouTube video" src="{}" referrerpolicy="strict-origin-when-cross-origin"
  allow="encrypted-media; picture-in-picture; fullscreen" allowfullscreen></iframe>
</html>
)html";

/// In seconds.
struct EmbedQuery {
  std::optional<std::uint32_t> start;
  std::optional<std::uint32_t> end;
};

Result<EmbedQuery> read_query(std::string_view text) {
  EmbedQuery query;
  for (const auto pair : split(text, '&')) {
    const auto name = pair.substr(0, pair.find('='));
    // Unknown names are skipped, so extra parameters do not fail the request.
    if (name != "start" && name != "end") continue;
    auto& seconds = name == "start" ? query.start : query.end;
    if (seconds) return fail("{} is given twice", name);
    // For "start=90" the name is cut off, then the "=", and "90" is decoded and parsed as 90.
    seconds = parse_integer<std::uint32_t>(percent_decode(without_prefix(pair.substr(name.size()), "=")));
    if (!seconds) return fail("{} is not a number of seconds", name);
  }
  return query;
}

// The id goes into the page's HTML without escaping, so this check must keep out quotes, slashes
// and ampersands.
bool is_video_id(std::string_view id) {
  return id.size() == 11 &&
         std::ranges::all_of(id, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; });
}

Response youtube_embed_page(std::string_view id, const EmbedQuery& query) {
  const auto player = https_url(hosts::video_embeds, "/embed/");
  Parameters parameters{{"playsinline", "1"},
                        {"widget_referrer", https_url(product_identifier, "")},
                        {"start", std::to_string(query.start.value_or(0))}};
  if (query.end) parameters.emplace_back("end", std::to_string(*query.end));
  // The address lands in an HTML attribute, so each "&" between parameters is written as "&amp;".
  const auto source = fmt::format("{}{}?{}", player, id, replace_all(encode_parameters(parameters), "&", "&amp;"));
  const auto policy = fmt::format(
      "default-src 'none'; frame-src {}; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'", player);
  return {
      .headers = {{"Content-Type", "text/html; charset=utf-8"},
                  {"Content-Security-Policy", policy},
                  {"X-Content-Type-Options", "nosniff"}},
      .body = fmt::format(page_template, source),
  };
}

Response serve_embed_page(const Request& request) {
  if (!request.path.starts_with(route)) return {.status = 404};
  if (request.method != "GET" && request.method != "HEAD") return {.status = 405, .headers = {{"Allow", "GET, HEAD"}}};
  const auto query = read_query(request.query);
  if (!query) return {.status = 400, .headers = {{"Content-Type", "text/plain"}}, .body = query.error().text()};
  const auto id = percent_decode(without_prefix(request.path, route));
  return is_video_id(id) ? youtube_embed_page(id, *query) : Response{.status = 404};
}

}  // namespace

Result<std::string> EmbedServer::youtube_player_base() {
  const auto server = server_.lock();
  // Starting under the lock lets simultaneous first calls share one server. A failed start leaves
  // the pointer empty, and the next call tries again.
  if (!*server) *server = TRY(os::LoopbackServer::start(serve_embed_page, limits));
  return fmt::format("http://127.0.0.1:{}{}", (*server)->port(), route);
}

}  // namespace velmor
