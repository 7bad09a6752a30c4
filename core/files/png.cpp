/*
 * Reads width and height from fixed places in a PNG's header, and packs whole pictures into data
 * URLs.
 */
#include "files/png.h"

#include "base/encoding.h"

namespace velmor {
namespace {

std::uint32_t big_endian(std::string_view bytes) {
  std::uint32_t number = 0;
  for (const unsigned char byte : bytes) number = number << 8 | byte;
  return number;
}

}  // namespace

std::optional<PngSize> png_size(std::string_view bytes) {
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4.
  constexpr std::size_t header_end = 33;
  if (bytes.size() < header_end || !bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  return PngSize{big_endian(bytes.substr(16, 4)), big_endian(bytes.substr(20, 4))};
}

std::string png_data_url(std::string_view bytes) { return std::string(png_data_url_prefix) + to_base64(bytes); }

}  // namespace velmor
