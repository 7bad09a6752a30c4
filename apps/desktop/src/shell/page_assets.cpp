/*
 * Answers requests for the page's files from the compressed table in the executable. A request
 * runs on the pool: find_asset turns the path into a key, falling back to the main page, then the
 * file is decompressed and HTML gets the content-security policy. The navigation check at the end
 * stands apart and decides where frames may go; its embed addresses have to agree with the
 * policy's frame-src and with the embed server's route.
 */
#include "shell/page_assets.h"

#include <brotli/decode.h>

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "net/hosts.h"
#include "net/url.h"

namespace velmor {
namespace {

constexpr std::pair<std::string_view, std::string_view> content_types[] = {
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
};

std::string_view content_type_of(std::string_view key) {
  const auto known = std::ranges::find_if(content_types, [&](const auto& type) { return key.ends_with(type.first); });
  // Any ending outside the table, including a key with none, counts as plain text.
  return known == std::end(content_types) ? "text/plain" : known->second;
}

std::string image_origins() {
  std::vector image_hosts{hosts::game_textures,
                          hosts::modrinth_cdn,
                          hosts::curseforge_media,
                          hosts::curseforge_media_files,
                          hosts::image_proxy,
                          hosts::github_raw};
  std::ranges::copy(hosts::other_images, std::back_inserter(image_hosts));
  std::ranges::copy(hosts::avatar_images, std::back_inserter(image_hosts));
  std::string origins;
  // Each origin brings its own leading space, because the policy's format puts the list directly
  // behind "screenshot:".
  for (const auto host : image_hosts) origins += fmt::format(" https://{}", host);
  return origins;
}

/// Commands do not travel over a connection, so the page needs none at all.
std::string content_security_policy(std::string_view script_hashes) {
  return fmt::format(
      "default-src 'self'; connect-src 'none'; style-src 'self' 'unsafe-inline'; img-src 'self' data: screenshot:{}; "
      "frame-src http://127.0.0.1:*/youtube/; script-src 'self' {}",
      image_origins(),
      script_hashes);
}

const AssetEntry* find_asset(const PageAssets& assets, std::string_view path) {
  const auto key = percent_decode(without_suffix(path, "/"));
  // For "/help/" the key is "/help", so "/help", "/help.html" and "/help/index.html" are tried
  // before the main page.
  for (const auto& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    // The binary search relies on the table being sorted by key; it gives the first key not below
    // the candidate, so equality is checked afterwards.
    const auto found = std::ranges::lower_bound(assets.files, std::string_view(candidate), {}, &AssetEntry::key);
    if (found != assets.files.end() && found->key == candidate) return &*found;
  }
  return nullptr;
}

std::string decompress(const AssetEntry& file) {
  // The buffer is sized from the entry, so its size has to be the decompressed length, not that of
  // the stream.
  std::string bytes(file.size, '\0');
  auto size = bytes.size();
  BrotliDecoderDecompress(file.compressed.size(),
                          reinterpret_cast<const std::uint8_t*>(file.compressed.data()),
                          &size,
                          reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

}  // namespace

host::SchemeResponse serve_page_asset(const PageAssets& assets, std::string_view path) {
  const auto* file = find_asset(assets, path);
  if (!file) return {.status = 404, .content_type = "text/plain"};

  host::SchemeResponse response{.content_type = std::string(content_type_of(file->key)), .body = decompress(*file)};
  if (response.content_type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", content_security_policy(assets.script_hashes));
  }
  return response;
}

host::Scheme page_scheme(PageAssets assets, BlockingPool& pool) {
  // Copying the assets copies only views, so the table and the hashes must outlive every request.
  const auto serve = [assets, &pool](host::SchemeRequest request, host::SchemeResponder respond) {
    pool.run(
        [assets, request, respond = std::move(respond)]() mutable { respond(serve_page_asset(assets, request.path)); });
  };
  return {"velmor", serve};
}

bool is_page_navigation_allowed(std::string_view address) {
  // The origin ends in a slash, so a longer host name that merely begins with "localhost" does not
  // match.
  if (address.starts_with(page_origin)) return true;
  const auto url = Url::parse(address);
  if (!url) return false;
  // The port is left open here, since the embed server's port is known only once it has started.
  return (url->scheme == "http" && url->host == "127.0.0.1" && url->path.starts_with("/youtube/")) ||
         (url->is_https_on({hosts::video_embeds}) && url->path.starts_with("/embed/"));
}

}  // namespace velmor
