/*
 * Computes digests through OpenSSL's EVP interface and draws random bytes from its generator. The
 * one-call functions all go through a `Hasher`: its constructor starts the digest, `add` feeds it,
 * and one of the finishing methods ends it, after which that `Hasher` takes no more data. The
 * hexadecimal and short forms are built on the raw one.
 */
#include "base/digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "base/encoding.h"

namespace velmor {
namespace {

/// Fetched once: OpenSSL would otherwise look the algorithm up, under a lock, for every file.
const EVP_MD* implementation_of(Algorithm algorithm) {
  // Indexed by the value of `Algorithm`, so the order here must match the order of the
  // enumeration.
  static const std::array implementations{EVP_MD_fetch(nullptr, "SHA1", nullptr),
                                          EVP_MD_fetch(nullptr, "SHA256", nullptr),
                                          EVP_MD_fetch(nullptr, "SHA512", nullptr),
                                          EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr)};
  return implementations[static_cast<std::size_t>(algorithm)];
}

}  // namespace

// Two digits stand for a byte, so SHA-1's 20 bytes give 40. BLAKE2b-512 is as long as SHA-512, so
// 128 digits are taken for SHA-512 and a caller with the other must say so itself.
std::optional<Algorithm> algorithm_of(std::string_view digest) {
  std::optional<Algorithm> algorithm;
  switch (digest.size()) {
    case 40: algorithm = Algorithm::sha1; break;
    case 64: algorithm = Algorithm::sha256; break;
    case 128: algorithm = Algorithm::sha512; break;
    default: return std::nullopt;
  }
  return is_hex(digest, digest.size()) ? algorithm : std::nullopt;
}

Hasher::Hasher(Algorithm algorithm) : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  if (!context_ || !EVP_DigestInit_ex(context_.get(), implementation_of(algorithm), nullptr)) {
    throw std::runtime_error("OpenSSL offers no digest");
  }
}

void Hasher::add(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }

std::string Hasher::finish_raw() {
  std::string digest(EVP_MD_CTX_get_size(context_.get()), '\0');
  EVP_DigestFinal_ex(context_.get(), reinterpret_cast<unsigned char*>(digest.data()), nullptr);
  return digest;
}

std::string Hasher::finish() { return to_hex(finish_raw()); }

std::string raw_digest(Algorithm algorithm, std::string_view bytes) {
  Hasher hasher(algorithm);
  hasher.add(bytes);
  return hasher.finish_raw();
}

std::string hex_digest(Algorithm algorithm, std::string_view bytes) { return to_hex(raw_digest(algorithm, bytes)); }

std::string short_digest(std::string_view bytes) {
  const auto digits = hex_digest(Algorithm::sha256, bytes).substr(0, 16);
  // A digest starting "00ab" loses two digits. For sixteen zeros the search finds nothing and the
  // minimum is 15, which keeps one "0" instead of an empty text.
  return digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
}

std::string random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  // OpenSSL takes the count as an `int`, so it must fit in one.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("OpenSSL offers no randomness");
  }
  return bytes;
}

}  // namespace velmor
