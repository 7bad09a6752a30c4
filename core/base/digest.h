// Digests and random bytes, from OpenSSL.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace velmor {

enum class Algorithm { sha1, sha256, sha512, blake2b512 };

/// The algorithm that a hexadecimal digest of this length belongs to; none when the text is no digest.
std::optional<Algorithm> algorithm_of(std::string_view digest);

/// Digests data as it streams by.
class Hasher {
 public:
  explicit Hasher(Algorithm algorithm);

  void add(std::string_view bytes);
  std::string finish_raw();
  /// Lower-case hexadecimal.
  std::string finish();

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

std::string raw_digest(Algorithm algorithm, std::string_view bytes);
std::string hex_digest(Algorithm algorithm, std::string_view bytes);

/// A 64-bit digest in hexadecimal without leading zeros, for stamps and keys that are only compared.
std::string short_digest(std::string_view bytes);

/// Fit for secrets.
std::string random_bytes(std::size_t count);

}  // namespace velmor
