// What it takes to sign an account in again without the player. It is kept in the credential store or in memory, and
// nowhere else.
#pragma once

#include "accounts/sign_in/device_key.h"
#include "base/uuid.h"

namespace velmor {

struct Device {
  Uuid id;
  DeviceKey key;
};

struct SavedSignIn {
  Device device;
  std::string refresh_token;
};

Result<std::string> encode_saved_sign_in(const SavedSignIn& sign_in);
Result<SavedSignIn> decode_saved_sign_in(std::string_view secret);

}  // namespace velmor
