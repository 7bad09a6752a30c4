/*
 * Converts a saved sign-in to JSON text and back, with the private key written as text inside it.
 * Decoding checks the schema number first, then the whole record, then the key, and returns either
 * a complete sign-in or a failure.
 */
#include "accounts/sign_in/saved_sign_in.h"

#include "accounts/sign_in/failures.h"
#include "files/json_file.h"

namespace velmor {
namespace {

// Decoding accepts this number alone, so a change of it shuts out every sign-in saved before.
constexpr std::uint32_t saved_sign_in_schema = 1;

struct Secret {
  std::uint32_t schema = saved_sign_in_schema;
  Uuid device_id;
  std::string device_key;
  std::string refresh_token;
};

/// Without the reader's sentence, which may quote the secret.
Failure damaged() { return fail(CoreError("Saved sign-in could not be read. Sign in again.", SignInRequired{})); }

}  // namespace

template <>
inline constexpr auto json::fields<Secret> = json::record("SavedSignIn",  //
                                                          json::field<&Secret::schema>("schema"),
                                                          json::field<&Secret::device_id>("device_id"),
                                                          json::field<&Secret::device_key>("device_key"),
                                                          json::field<&Secret::refresh_token>("refresh_token"));

Result<std::string> encode_saved_sign_in(const SavedSignIn& sign_in) {
  const auto key = TRY(sign_in.device.key.secret());
  return json::write(Secret{.device_id = sign_in.device.id, .device_key = key, .refresh_token = sign_in.refresh_token});
}

Result<SavedSignIn> decode_saved_sign_in(std::string_view secret) {
  // The number is read by itself so that a record with another layout, say schema 2, is not
  // reported as damaged. If even the number is unreadable, the full read below decides.
  const auto header = json::read<SchemaHeader>(secret);
  if (header && header->schema != saved_sign_in_schema) {
    return fail("This sign-in was saved by a newer launcher. Update the launcher or sign in again.");
  }
  const auto saved = json::read<Secret>(secret);
  if (!saved) return damaged();
  // Text that parses as JSON can still hold an unusable key, which counts as damage too.
  const auto key = DeviceKey::from_secret(saved->device_key);
  if (!key) return damaged();
  return SavedSignIn{{saved->device_id, *key}, saved->refresh_token};
}

}  // namespace velmor
