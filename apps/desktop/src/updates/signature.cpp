/*
 * Checks an update package against a detached signature and a public key, both given as Base64
 * text. The two parsers cut that text into raw fields; `verify_detached_signature` then compares
 * the key ids, checks the signature over the package or its digest, and checks the second
 * signature over the first one and the trusted comment. It hands out the comment after all of
 * these have passed. `verify_update_package` builds on it and compares the version in the comment
 * with the expected one.
 */
#include "updates/signature.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <optional>

#include "base/digest.h"
#include "base/encoding.h"
#include "base/text.h"

namespace velmor::updates {
namespace {

// Sizes in bytes, counted after the Base64 of a line is decoded.
constexpr std::size_t key_id_size = 8;
constexpr std::size_t key_size = 32;
constexpr std::size_t signature_size = 64;

// Both fields hold raw bytes, not printable text.
struct PublicKey {
  std::string id;
  std::string key;
};

struct Signature {
  /// Whether it signs the BLAKE2b-512 digest of the file, and not the file itself.
  bool prehashed = false;
  // Raw bytes, compared with the id in the public key before any cryptographic check.
  std::string id;
  std::string signature;
  std::string trusted_comment;
  std::string global_signature;
};

/// The lines of a Base64-wrapped file, without their line ends.
Result<std::vector<std::string_view>> decoded_lines(std::string_view base64, std::string& storage,
                                                    std::string_view what) {
  auto decoded = from_base64(trim(base64));
  if (!decoded) return fail("The {} is not valid Base64", what);
  if (!is_valid_utf8(*decoded)) return fail("The {} is not UTF-8 text", what);
  // Moved before the split, because the returned views point into `storage`; the caller must keep
  // that string alive and unchanged while it uses the lines.
  storage = std::move(*decoded);
  // Empty lines at the end are dropped below, so that a final line break does not upset the exact
  // line counts that the parsers ask for.
  std::vector<std::string_view> lines;
  for (auto line : split(storage, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The exact size is what lets the callers cut the result at fixed offsets without further checks.
Result<std::string> decoded_field(std::string_view line, std::size_t size, std::string_view what) {
  auto bytes = from_base64(trim(line));
  if (!bytes || bytes->size() != size) return fail("The {} is malformed", what);
  return std::move(*bytes);
}

Result<PublicKey> parse_public_key(std::string_view text) {
  std::string storage;
  const auto lines = TRY(decoded_lines(text, storage, "update public key"));
  if (lines.size() != 2 || !lines[0].starts_with("untrusted comment: ")) {
    return fail("The update public key is malformed");
  }
  // 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key.
  const auto line = TRY(decoded_field(lines[1], 2 + key_id_size + key_size, "update public key"));
  if (!line.starts_with("Ed")) return fail("The update public key is not an Ed25519 key");
  return PublicKey{.id = line.substr(2, key_id_size), .key = line.substr(2 + key_id_size)};
}

Result<Signature> parse_signature(std::string_view text) {
  // The space at the end belongs to the prefix: the second signature covers the comment without
  // it, so a different cut would make that check fail.
  constexpr std::string_view trusted = "trusted comment: ";
  std::string storage;
  const auto lines = TRY(decoded_lines(text, storage, "update signature"));
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment: ") || !lines[2].starts_with(trusted)) {
    return fail("The update signature is malformed");
  }
  // 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the signature.
  const auto line = TRY(decoded_field(lines[1], 2 + key_id_size + signature_size, "update signature"));
  const auto algorithm = line.substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed") return fail("The update signature uses an unknown algorithm");
  // The trusted comment is copied out of its view, since `storage` ends with this function.
  return Signature{
      .prehashed = algorithm == "ED",
      .id = line.substr(2, key_id_size),
      .signature = line.substr(2 + key_id_size),
      .trusted_comment = std::string(lines[2].substr(trusted.size())),
      .global_signature = TRY(decoded_field(lines[3], signature_size, "update signature")),
  };
}

// Ed25519 hashes internally, so OpenSSL wants no digest type here and takes the message in one
// call. Only a result of 1 means a match; 0 and negative values are both failures. A key that
// OpenSSL can't load counts as no match.
bool is_valid_ed25519(std::string_view key, std::string_view signature, std::string_view message) {
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> public_key(
      EVP_PKEY_new_raw_public_key(
          EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()),
      EVP_PKEY_free);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!public_key || !context) return false;
  return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, public_key.get()) == 1 &&
         EVP_DigestVerify(context.get(),
                          reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace

Result<std::string> verify_detached_signature(std::string_view bytes, std::string_view signature_text,
                                              std::string_view public_key_text) {
  const auto key = TRY(parse_public_key(public_key_text));
  const auto signature = TRY(parse_signature(signature_text));
  // Compared first so that a mix-up of keys gets its own message. Equal ids prove nothing by
  // themselves; the two checks below do.
  if (signature.id != key.id) return fail("The signature was made with another key");

  // `digest` must outlive `signed_bytes`, which may be a view of it. It stays empty when the
  // package itself is signed.
  const auto digest = signature.prehashed ? raw_digest(Algorithm::blake2b512, bytes) : std::string();
  const std::string_view signed_bytes = signature.prehashed ? std::string_view(digest) : bytes;
  if (!is_valid_ed25519(key.key, signature.signature, signed_bytes)) {
    return fail("The signature does not match the package");
  }
  // The signed text is the 64 raw bytes of the first signature followed directly by the comment.
  // This ties the comment to this one signature, so a comment taken from another release does not
  // pass.
  if (!is_valid_ed25519(key.key, signature.global_signature, signature.signature + signature.trusted_comment)) {
    return fail("The signature's trusted comment was changed");
  }
  return signature.trusted_comment;
}

// The first piece with the prefix wins: "file:velmor\tversion:v2.4.1" gives "v2.4.1". The result
// points into `trusted_comment` and must not outlive it.
std::optional<std::string_view> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view prefix = "version:";
  for (const auto piece : split(trusted_comment, '\t')) {
    if (piece.starts_with(prefix)) return piece.substr(prefix.size());
  }
  return std::nullopt;
}

// Past the leading "v" this is a plain text comparison, without any number logic: "v2.4.1" equals
// "2.4.1", but "2.4" differs from "2.4.0".
bool is_same_version(std::string_view signed_version, std::string_view expected) {
  const auto bare = [](std::string_view version) {
    while (version.starts_with('v')) version.remove_prefix(1);
    return version;
  };
  return bare(signed_version) == bare(expected);
}

// The signature comes first, because the version is read from the comment, which counts for
// nothing until it is verified. A version that is named must match in either case;
// `require_signed_version` only decides whether a comment without one is refused.
Result<> verify_update_package(std::string_view bytes, std::string_view signature, std::string_view public_key,
                               std::string_view expected_version, bool require_signed_version,
                               std::string_view subject) {
  const auto comment = verify_detached_signature(bytes, signature, public_key);
  if (!comment) return fail(comment.error().wrapped_in(fmt::format("{} signature is invalid", subject)));
  if (const auto version = signed_version(*comment)) {
    if (!is_same_version(*version, expected_version)) return fail("{} version does not match its signature", subject);
  } else if (require_signed_version) {
    return fail("{} has no signed version", subject);
  }
  return {};
}

}  // namespace velmor::updates
