// Pictures, through the system's decoders. A small file can claim an enormous picture, so the size is checked first.
#pragma once

#include "os/file.h"

namespace velmor::os {

enum class ImageFormat { png, jpeg, webp };

/// By the signature at the start of the bytes.
std::optional<ImageFormat> recognise_image_format(std::string_view bytes);

struct PreviewOptions {
  /// The picture is scaled, up or down, to the largest size of its shape that fits these.
  int width;
  int height;
  int quality;
  /// In bytes, for the file and for its pixels.
  std::uint64_t memory_limit;
};

/// Decodes the file as `format`, and gives the bytes of a JPEG picture.
Result<std::string> make_jpeg_preview(File& file, ImageFormat format, const PreviewOptions& options);

}  // namespace velmor::os
