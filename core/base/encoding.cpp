/*
 * Turns byte strings into hexadecimal and Base64 and back. OpenSSL does the Base64 conversion,
 * while the code around it sizes the buffers and checks the input first, since the decoder is
 * laxer than wanted. The URL-safe pair is a layer over the standard one: it swaps two characters
 * and removes or restores the padding.
 */
#include "base/encoding.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "base/text.h"

namespace velmor {

std::string to_hex(std::string_view bytes) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

namespace {

/// A launch checks the digest of every file it starts with, so a digit is told by one look in a table.
constexpr auto hex_digits = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = is_hex_digit(static_cast<char>(byte));
  return table;
}();

}  // namespace

bool is_hex(std::string_view text, std::size_t digits) {
  return text.size() == digits &&
         std::ranges::all_of(text, [](char c) { return hex_digits[static_cast<unsigned char>(c)]; });
}

std::string to_base64(std::string_view bytes) {
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  // OpenSSL also writes a closing zero, which falls on the string's own terminator.
  std::string text((bytes.size() + 2) / 3 * 4, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return text;
}

std::optional<std::string> from_base64(std::string_view text) {
  // OpenSSL passes over white space, takes "=" anywhere and counts the padding as bytes.
  const auto digits = without_suffix(without_suffix(text, "="), "=");
  const auto is_digit = [](char c) { return is_ascii_alphanumeric(c) || c == '+' || c == '/'; };
  if (text.size() % 4 != 0 || !std::ranges::all_of(digits, is_digit)) return std::nullopt;

  std::string bytes(text.size() / 4 * 3, '\0');
  EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // "QQ==" decodes to 3 bytes, of which its 2 digits carry 2 * 3 / 4 = 1.
  bytes.resize(digits.size() * 3 / 4);
  return bytes;
}

std::string to_base64_url(std::string_view bytes) {
  auto text = to_base64(bytes);
  std::ranges::replace(text, '+', '-');
  std::ranges::replace(text, '/', '_');
  std::erase(text, '=');
  return text;
}

std::optional<std::string> from_base64_url(std::string_view text) {
  // These belong to the standard alphabet alone and would otherwise pass the check in
  // `from_base64`.
  if (text.find_first_of("+/=") != text.npos) return std::nullopt;
  std::string standard(text);
  std::ranges::replace(standard, '-', '+');
  std::ranges::replace(standard, '_', '/');
  // Six characters get two "=". Five would need three, and `from_base64` refuses that because it
  // strips only two.
  standard.resize((text.size() + 3) / 4 * 4, '=');
  return from_base64(standard);
}

}  // namespace velmor
