// The P-256 key with which an account's device proves itself to Xbox Live, and the signature that each request carries.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "base/time.h"

struct evp_pkey_st;

namespace velmor {

/// What a signature covers.
struct SignedRequest {
  Time time;
  std::string_view method;
  std::string_view path_and_query;
  std::string_view authorization;
  std::string_view body;

  /// The SHA-256 that is signed.
  std::string digest() const;
};

/// Copies share the key.
class DeviceKey {
 public:
  static Result<DeviceKey> generate();
  static Result<DeviceKey> from_secret(std::string_view secret);
  /// The private key as text, for the credential store.
  Result<std::string> secret() const;

  /// The public point's coordinates, in base64url.
  const std::string& x() const { return x_; }
  const std::string& y() const { return y_; }

  /// The value of the Signature header.
  Result<std::string> sign(const SignedRequest& request) const;

 private:
  DeviceKey() = default;
  static Result<DeviceKey> adopt(evp_pkey_st* key);

  std::shared_ptr<evp_pkey_st> key_;
  std::string x_;
  std::string y_;
};

}  // namespace velmor
