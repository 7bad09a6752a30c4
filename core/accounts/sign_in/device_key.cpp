/*
 * Makes, stores and uses the P-256 key through OpenSSL. Generated and restored keys both pass
 * through DeviceKey::adopt, which takes ownership and works out the public coordinates, so a
 * DeviceKey handed to a caller has all three. To sign, a request is hashed with its version and
 * time, the hash is signed, and the same version and time are put in front of the signature.
 */
#include "accounts/sign_in/device_key.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <array>

#include "base/digest.h"
#include "base/encoding.h"

namespace velmor {
namespace {

constexpr std::size_t coordinate_size = 32;

unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// Fills from the last byte backwards, so 0x1234 in four bytes becomes 00 00 12 34. Higher bits
// that do not fit are dropped.
std::string big_endian(std::uint64_t number, std::size_t size) {
  std::string bytes(size, '\0');
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, number >>= 8) *byte = static_cast<char>(number);
  return bytes;
}

std::string policy_version() { return big_endian(1, 4); }

/// Tenths of a microsecond since 1601.
std::string windows_file_time(Time time) {
  constexpr std::uint64_t seconds_from_1601_to_1970 = 11'644'473'600;
  // Unix second 0 becomes 116,444,736,000,000,000, which fits in the eight bytes.
  return big_endian((unix_seconds(time) + seconds_from_1601_to_1970) * 10'000'000, 8);
}

/// r and s side by side, where OpenSSL gives DER.
Result<std::string> sign_digest(EVP_PKEY* key, std::string digest) {
  const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key, nullptr),
                                                                            EVP_PKEY_CTX_free);
  // Two 32-byte numbers take at most 72 bytes in DER, so 80 is enough.
  std::array<unsigned char, 80> der;
  std::size_t size = der.size();
  const bool is_signed = context && EVP_PKEY_sign_init(context.get()) == 1 &&
                         EVP_PKEY_sign(context.get(), der.data(), &size, bytes_of(digest), digest.size()) == 1;
  const unsigned char* cursor = der.data();
  const std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(
      is_signed ? d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(size)) : nullptr, ECDSA_SIG_free);
  if (!signature) return fail("Could not sign the Xbox request");

  std::string pair(2 * coordinate_size, '\0');
  // The padded form matters: a number with leading zero bytes must still fill its 32 bytes, or s
  // would not begin at offset 32.
  BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), bytes_of(pair), coordinate_size);
  BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), bytes_of(pair) + coordinate_size, coordinate_size);
  return pair;
}

}  // namespace

std::string SignedRequest::digest() const {
  Hasher hasher(Algorithm::sha256);
  // Version and time need names of their own, since the array below holds only views of them.
  const auto version = policy_version();
  const auto file_time = windows_file_time(time);
  for (const auto piece :
       std::array<std::string_view, 6>{version, file_time, method, path_and_query, authorization, body}) {
    hasher.add(piece);
    // A zero byte closes each piece, the last one and empty ones too. The length is given because
    // the literal alone would read as an empty string.
    hasher.add({"\0", 1});
  }
  return hasher.finish_raw();
}

Result<DeviceKey> DeviceKey::generate() { return adopt(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

Result<DeviceKey> DeviceKey::from_secret(std::string_view secret) {
  // Bad base64 becomes empty input, from which OpenSSL makes no key; adopt then reports the null.
  auto der = from_base64(secret).value_or("");
  const unsigned char* cursor = bytes_of(der);
  return adopt(d2i_PrivateKey(EVP_PKEY_EC, nullptr, &cursor, static_cast<long>(der.size())));
}

// Owns `key` from the first lines on, so it is freed on failure too. Null is allowed and fails at
// the size check, as `size` stays 0.
Result<DeviceKey> DeviceKey::adopt(EVP_PKEY* key) {
  DeviceKey adopted;
  adopted.key_.reset(key, EVP_PKEY_free);

  // A format byte, then x and y.
  std::string point(1 + 2 * coordinate_size, '\0');
  std::size_t size = 0;
  if (key)
    EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, bytes_of(point), point.size(), &size);
  // An uncompressed point has 1 + 32 + 32 = 65 bytes. A compressed one has 33 and is refused.
  if (size != point.size()) return fail("Invalid device key");
  adopted.x_ = to_base64_url(point.substr(1, coordinate_size));
  adopted.y_ = to_base64_url(point.substr(1 + coordinate_size));
  return adopted;
}

Result<std::string> DeviceKey::secret() const {
  // The first call only measures. The second writes and moves the pointer it is given, hence the
  // separate cursor.
  const int size = i2d_PrivateKey(key_.get(), nullptr);
  if (size <= 0) return fail("Invalid device key");
  std::string der(size, '\0');
  unsigned char* cursor = bytes_of(der);
  i2d_PrivateKey(key_.get(), &cursor);
  return to_base64(der);
}

Result<std::string> DeviceKey::sign(const SignedRequest& request) const {
  const auto signature = TRY(sign_digest(key_.get(), request.digest()));
  // 4 + 8 + 64 = 76 bytes before base64. The time must be the one inside the digest, so both are
  // taken from `request`.
  return to_base64(policy_version() + windows_file_time(request.time) + signature);
}

}  // namespace velmor
