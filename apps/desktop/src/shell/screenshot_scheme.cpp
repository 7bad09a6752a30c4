/*
 * Answers the page's picture requests on the pool's threads. A request waits in the queue, its
 * path is resolved to a file of one instance, and the opened file becomes either a JPEG preview or
 * its own bytes. A failure on that way, a panic included, ends as a 404 with the error's text.
 */
#include "shell/screenshot_scheme.h"

#include <algorithm>

#include "base/work_queue.h"
#include "base/workers.h"
#include "launcher/screenshots.h"

namespace velmor {
namespace {

constexpr std::size_t requests_at_a_time = 2;
constexpr std::uint64_t full_size_limit = 128 << 20;
constexpr os::PreviewOptions preview{.width = 480, .height = 320, .quality = 85, .memory_limit = 512 << 20};

// Indexed by the value of the image format, so the order here must follow that enum.
constexpr const char* content_types[] = {"image/png", "image/jpeg", "image/webp"};

struct Picture {
  os::ImageFormat format;
  std::string bytes;
};

// The id is parsed before the segments are counted: "/<id>" reports a missing filename, but a bad
// id is reported as such whatever follows it.
Result<ScreenshotFile> find_requested_file(Launcher& launcher, std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  const auto segments = split(path, '/');
  const auto instance_id = TRY(Uuid::parse(segments.front()));
  if (segments.size() < 2) return fail("Missing filename");
  if (segments.size() > 2) return fail("Invalid screenshot path");
  return resolve_screenshot_file(launcher, instance_id, segments.back());
}

Result<Picture> read_screenshot_for_request(Launcher& launcher, const host::SchemeRequest& request) {
  const auto [path, format] = TRY(find_requested_file(launcher, request.path));
  const auto info = TRY(os::link_info(path));
  if (!info.is_file()) return fail("Expected a screenshot file");
  auto file = TRY(os::File::open(path));
  // Opening follows links, so a file swapped for one since the look above shows as another file.
  const auto opened = TRY(file.info());
  if (opened.device != info.device || opened.inode != info.inode) return fail("Expected a screenshot file");

  if (std::ranges::count(split(request.query, '&'), "view=full") == 0) {
    auto bytes = TRY(os::make_jpeg_preview(file, format, preview));
    return Picture{os::ImageFormat::jpeg, std::move(bytes)};
  }
  // Asking for one byte more than the limit tells a file of exactly 128 MiB, which passes, from a
  // larger one without reading the rest.
  auto bytes = TRY(file.read_up_to(full_size_limit + 1));
  // The bytes must match the format found with the path, since that format picks the content type.
  if (bytes.size() > full_size_limit || os::recognise_image_format(bytes) != format) return fail("Invalid screenshot");
  return Picture{format, std::move(bytes)};
}

host::SchemeResponse serve_screenshot_request(Launcher& launcher, const host::SchemeRequest& request) {
  Picture picture;
  const auto read = contain_panic([&]() -> Result<> {
    picture = TRY(read_screenshot_for_request(launcher, request));
    return {};
  });
  // A failure is not to be cached, as the file may appear later, while a picture may be kept for a
  // day.
  if (!read) return {404, "text/plain", {{"Cache-Control", "no-store"}}, read.error().text()};
  return {
      .content_type = content_types[std::to_underlying(picture.format)],
      .headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "private, max-age=86400"}},
      .body = std::move(picture.bytes),
  };
}

}  // namespace

host::Scheme screenshot_scheme(Launcher& launcher, BlockingPool& pool) {
  const WorkQueue queue(pool, requests_at_a_time);
  // The launcher is held by reference and must outlive the scheme; the queue is captured by value.
  const auto serve = [&launcher, queue](host::SchemeRequest request, host::SchemeResponder respond) {
    queue.add([&launcher, request, respond = std::move(respond)]() mutable {
      respond(serve_screenshot_request(launcher, request));
    });
  };
  return {"screenshot", serve};
}

}  // namespace velmor
