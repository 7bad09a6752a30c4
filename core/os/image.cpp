/*
 * Turns an encoded picture into a JPEG that fits a given box. Blocks of the file go to a
 * gdk-pixbuf loader, which calls `choose_size` once the header is read; that callback sets the
 * scaled size or refuses the picture. A `Sizing` on the caller's stack carries the refusal back,
 * so it is declared before the loader and outlives it.
 */
#include "os/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>

#include "base/cleanup.h"

namespace velmor::os {
namespace {

constexpr std::uint64_t bytes_per_pixel = 4;
// Indexed by the value of `ImageFormat`, so the order must match the enum.
constexpr const char* decoder_names[] = {"png", "jpeg", "webp"};

Failure fail_with(const GError* error) { return fail("{}", error ? error->message : "The picture could not be read"); }
Failure fail_too_large() { return fail("The picture is too large"); }

struct Sizing {
  const PreviewOptions& options;
  bool is_too_large = false;
};

/// The decoder asks once it has read the header, before it allocates anything; a size of zero makes it give up.
void choose_size(GdkPixbufLoader* loader, int width, int height, Sizing* sizing) {
  const auto& options = sizing->options;
  // The cast comes first so that the whole product is 64-bit: 50000 x 50000 x 4 is 10,000,000,000,
  // beyond 32 bits.
  sizing->is_too_large = static_cast<std::uint64_t>(width) * height * bytes_per_pixel > options.memory_limit;
  if (sizing->is_too_large) return gdk_pixbuf_loader_set_size(loader, 0, 0);

  // The tighter side decides: 1600 x 900 into 400 x 400 gives min(0.25, 0.44), so 400 x 225. A
  // side that rounds to zero is raised to 1, as zero would stop the decoder.
  const double scale = std::min(1.0 * options.width / width, 1.0 * options.height / height);
  const auto scaled = [&](int length) { return std::max(1, static_cast<int>(std::lround(length * scale))); };
  gdk_pixbuf_loader_set_size(loader, scaled(width), scaled(height));
}

Result<> decode(GdkPixbufLoader* loader, File& file) {
  g_autoptr(GError) error = nullptr;
  // A loader must be closed before it is released, also when a read or write fails. After the
  // close below, this one does nothing.
  Cleanup abandon([&] { gdk_pixbuf_loader_close(loader, nullptr); });
  TRY(file.read_blocks([&](std::string_view block) -> Result<> {
    const auto* bytes = reinterpret_cast<const guchar*>(block.data());
    if (!gdk_pixbuf_loader_write(loader, bytes, block.size(), &error)) return fail_with(error);
    return {};
  }));
  // A close can succeed without any picture; `error` is then null and `fail_with` uses its own
  // text.
  if (!gdk_pixbuf_loader_close(loader, &error) || !gdk_pixbuf_loader_get_pixbuf(loader)) return fail_with(error);
  return {};
}

Result<std::string> encode_jpeg(GdkPixbuf* picture, int quality) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* bytes = nullptr;
  gsize size = 0;
  const auto quality_text = std::to_string(quality);
  if (!gdk_pixbuf_save_to_buffer(picture, &bytes, &size, "jpeg", &error, "quality", quality_text.c_str(), nullptr)) {
    return fail_with(error);
  }
  return std::string(bytes, size);
}

}  // namespace

std::optional<ImageFormat> recognise_image_format(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return ImageFormat::png;
  if (bytes.starts_with("\xff\xd8\xff")) return ImageFormat::jpeg;
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return ImageFormat::webp;
  return std::nullopt;
}

Result<std::string> make_jpeg_preview(File& file, ImageFormat format, const PreviewOptions& options) {
  const auto info = TRY(file.info());
  if (info.size > options.memory_limit) return fail_too_large();

  Sizing sizing{options};
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbufLoader) loader =
      gdk_pixbuf_loader_new_with_type(decoder_names[std::to_underlying(format)], &error);
  if (!loader) return fail_with(error);
  g_signal_connect(loader, "size-prepared", G_CALLBACK(choose_size), &sizing);

  const auto decoded = decode(loader, file);
  // Asked before `decoded`, whose error would only tell that decoding stopped, not why.
  if (sizing.is_too_large) return fail_too_large();
  TRY(decoded);
  return encode_jpeg(gdk_pixbuf_loader_get_pixbuf(loader), options.quality);
}

}  // namespace velmor::os
