// The last steps of a sign-in, at the game's own services: the login, the proof of ownership and the profile.
#pragma once

#include "accounts/profile.h"
#include "accounts/sign_in/service_connection.h"

namespace velmor {

Result<AccountSession> log_in_to_game(ServiceConnection& services, std::string_view xbox_identity);

}  // namespace velmor
