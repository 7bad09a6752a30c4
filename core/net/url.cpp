/*
 * Takes addresses apart with libcurl's URL functions and builds encoded ones from their pieces.
 * `parse` and `resolve` share a routine that sets one or two texts in turn on the same parser,
 * which reads a relative text against the address it holds. The host checks use the normalised
 * fields that come out, while `parameter` decodes the query when asked.
 */
#include "net/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/text.h"
#include "net/hosts.h"

namespace velmor {
namespace {

using Parser = std::unique_ptr<CURLU, void (*)(CURLU*)>;

std::optional<std::string> part(const Parser& parser, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(parser.get(), which, &text, flags) != CURLUE_OK) return std::nullopt;
  // libcurl allocates the text; `owner` frees it after the returned string has been copied from
  // it.
  const std::unique_ptr<char, void (*)(void*)> owner(text, curl_free);
  return text;
}

/// Each text is read relative to the one before it.
Result<Url> parse_in_turn(std::initializer_list<std::string_view> texts) {
  const Parser parser(curl_url(), curl_url_cleanup);
  for (const auto text : texts) {
    // `c_str()` would end at the NUL and the parser would silently miss the rest.
    if (text.contains('\0')) return fail("Invalid address");
    // File names with blanks occur in real download addresses; browsers send them encoded.
    const auto encoded = replace_all(trim(text), " ", "%20");
    // The flag lets schemes parse that libcurl cannot fetch, so it is left to the callers to
    // refuse them.
    const auto status = curl_url_set(parser.get(), CURLUPART_URL, encoded.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (status != CURLUE_OK) return fail("Invalid address: {}", curl_url_strerror(status));
  }

  const auto host = to_ascii_lower(part(parser, CURLUPART_HOST).value_or(""));
  // Written back before the fields are read, so that `text` carries the lower-case host as well.
  if (!host.empty()) curl_url_set(parser.get(), CURLUPART_HOST, host.c_str(), 0);
  // In an https address a written :443 vanishes from `text` and `port` alike, while :8443 stays in
  // both.
  return Url{
      .text = part(parser, CURLUPART_URL, CURLU_NO_DEFAULT_PORT).value_or(""),
      .scheme = part(parser, CURLUPART_SCHEME).value_or(""),
      .host = host,
      .port = parse_integer<std::uint16_t>(part(parser, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT).value_or("")),
      .path = part(parser, CURLUPART_PATH).value_or("/"),
      .query = part(parser, CURLUPART_QUERY),
      .fragment = part(parser, CURLUPART_FRAGMENT),
      .has_credentials = part(parser, CURLUPART_USER) || part(parser, CURLUPART_PASSWORD),
  };
}

// The plus signs must go first: a+b%2Bc becomes "a b+c", whereas decoding first would lose the
// encoded plus.
std::string decode_parameter(std::string_view text) { return percent_decode(replace_all(text, "+", " ")); }

}  // namespace

Result<Url> Url::parse(std::string_view text) { return parse_in_turn({text}); }

Result<Url> Url::resolve(std::string_view reference) const { return parse_in_turn({text, reference}); }

bool Url::is_https_on(std::initializer_list<std::string_view> hosts) const {
  return scheme == "https" && !port && !has_credentials && std::ranges::count(hosts, host) > 0;
}

std::optional<std::string> Url::parameter(std::string_view name) const {
  if (!query) return std::nullopt;
  for (const auto pair : split(*query, '&')) {
    // Split at the first "=" only: a=b=c has the key a and the value b=c. A bare name has no "=",
    // so the whole pair is the key and the value is empty, not absent.
    const auto key = pair.substr(0, pair.find('='));
    if (decode_parameter(key) == name) return decode_parameter(without_prefix(pair.substr(key.size()), "="));
  }
  return std::nullopt;
}

std::string percent_encode(std::string_view text) {
  std::string encoded;
  for (const char c : text) {
    const bool is_unreserved = is_ascii_alphanumeric(c) || std::string_view("-._~").contains(c);
    // The cast keeps bytes from 0x80 up from being formatted as negative numbers; é comes out as
    // %C3%A9.
    encoded += is_unreserved ? std::string(1, c) : fmt::format("%{:02X}", static_cast<unsigned char>(c));
  }
  return encoded;
}

std::string percent_decode(std::string_view text) {
  // For a length of 0 libcurl would measure the text with `strlen`, and a view need not end in a
  // NUL.
  if (text.empty()) return {};
  int size = 0;
  const std::unique_ptr<char, void (*)(void*)> decoded(
      curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &size), curl_free);
  // The size is passed on because %00 decodes to a NUL, at which a plain C string would end.
  return {decoded.get(), static_cast<std::size_t>(size)};
}

std::string encode_parameters(const Parameters& parameters) {
  std::vector<std::string> pairs;
  // Encoded before joining, so that "&" or "=" inside a value cannot start another pair.
  for (const auto& [name, value] : parameters) pairs.push_back(percent_encode(name) + '=' + percent_encode(value));
  return join(pairs, "&");
}

std::string https_url(std::string_view host, std::string_view path, const Parameters& query) {
  if (query.empty()) {
    std::string url;
    url.reserve(8 + host.size() + path.size());
    url.append("https://").append(host).append(path);
    return url;
  }
  return fmt::format("https://{}{}?{}", host, path, encode_parameters(query));
}

bool is_allowed_download_host(std::string_view url) {
  const auto parsed = Url::parse(url);
  // An address that does not parse is refused like one on a foreign host.
  return parsed && parsed->is_https_on({hosts::modrinth_cdn, hosts::curseforge_media, hosts::curseforge_media_files});
}

}  // namespace velmor
