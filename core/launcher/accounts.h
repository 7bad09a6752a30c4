// The account that a game is started with. These hold the account lock for their whole length, requests included.
#pragma once

#include "game/launch_plan.h"
#include "launcher/launcher.h"

namespace velmor {

/// The selected account, signed in. Needs no network while its game session lasts.
Result<PlayerCredentials> restore_active_session(Launcher& launcher);
/// The same for the account that an earlier call gave, whichever is selected by now.
Result<PlayerCredentials> restore_session_for_account(Launcher& launcher, Uuid player);

}  // namespace velmor
