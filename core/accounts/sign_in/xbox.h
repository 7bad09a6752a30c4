// The Xbox Live steps of a sign-in. Each request is signed with the device's key and stamped with the services' time.
#pragma once

#include "accounts/sign_in/saved_sign_in.h"
#include "accounts/sign_in/service_connection.h"

namespace velmor::xbox {

/// Gives the device token.
Result<std::string> authenticate_device(ServiceConnection& services, const Device& device);

struct PageRequest {
  std::string_view device_token;
  std::string redirect_url;
  std::string_view scope;
  std::string_view code_challenge;
  std::string_view state;
};

struct SignInPage {
  std::string url;
  std::string session_id;
};

Result<SignInPage> request_sign_in_page(ServiceConnection& services, const Device& device, const PageRequest& request);

struct Proof {
  std::string_view microsoft_token;
  std::string_view device_token;
  /// That of the sign-in page; empty on a refresh.
  std::string_view session_id;
};

/// Gives the identity that the game's login accepts.
Result<std::string> authorize_game(ServiceConnection& services, const Device& device, const Proof& proof);

}  // namespace velmor::xbox
