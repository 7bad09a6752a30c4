// Adding an account through a window with Microsoft's own pages. While that window is open no lock and no activity is
// held, so the launcher stays usable and may even restart for an update.
#pragma once

#include "accounts/account_state.h"
#include "shell/app.h"

namespace velmor {

inline constexpr std::string_view account_activity = "updating your Minecraft account";

/// Waits for the player. None when the window was closed or the attempt cancelled.
Result<std::optional<AccountState>> begin_sign_in(App& app);
/// Safe to call when no sign-in runs.
void cancel_sign_in(App& app);

}  // namespace velmor
