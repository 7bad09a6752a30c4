// Detached signatures of update packages, in the format of the common minisign tool: Ed25519 over the package itself
// or over its BLAKE2b-512 digest, and a second signature over the first one and its trusted comment. Keys and
// signatures travel as standard Base64 of the whole key or signature file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::updates {

/// Gives the trusted comment of a signature that `public_key` made over `bytes`.
Result<std::string> verify_detached_signature(std::string_view bytes, std::string_view signature,
                                              std::string_view public_key);

/// The version that a trusted comment names in a tab-separated piece "version:…", if any.
std::optional<std::string_view> signed_version(std::string_view trusted_comment);

/// Whether a signed version stands for the expected one. A leading "v" is no part of either.
bool is_same_version(std::string_view signed_version, std::string_view expected);

/// Checks the signature and the version that it names; `subject` opens every sentence ("Saved update").
Result<> verify_update_package(std::string_view bytes, std::string_view signature, std::string_view public_key,
                               std::string_view expected_version, bool require_signed_version,
                               std::string_view subject);

}  // namespace velmor::updates
