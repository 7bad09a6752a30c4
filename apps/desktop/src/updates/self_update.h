// The launcher keeping itself up to date: the channel check, the download of a signed package, the install over the
// running program and the restart. A check or an automatic download never fails towards the page; its failure becomes
// the status' error. Everything here runs off the main thread, except where it says otherwise.
#pragma once

#include <memory>

#include "instances/settings.h"
#include "shell/app.h"
#include "updates/update_state.h"

namespace velmor::updates {

/// Self-update is on when the build names both the update host and the key that releases are signed with.
bool is_update_configured();

/// Made at set-up, before the settings are applied.
std::shared_ptr<Updates> make_updates(App& app);

/// Checks the channel and, when it offers something newer, fetches it or finds it saved. At start-up the check has a
/// deadline, nothing is downloaded, and a saved update that was never tried is installed at once.
void run_update_check(App& app, bool force, bool startup);

/// An update found for a development account stays usable only while that account is the selected one; with
/// `check_access` the backend is asked again whether it still has development access.
Result<> revalidate_development_update(App& app, bool check_access);

Result<> download_launcher_update(App& app);
/// Returns only on failure, unless the program is on its way to restart.
Result<> install_update(App& app);
Result<bool> development_access(App& app);

/// Saves the launcher settings; a new channel or download choice starts the self-update afresh. A failure is its first
/// sentence alone: the page shows it beside the setting.
Result<Settings> update_launcher_settings(App& app, const Settings& settings);

/// Whether set-up should leave the windows to `start_startup_update`.
bool is_startup_update_due(App& app, Channel channel);
/// Runs the start-up check and then opens the windows on the main thread, unless the program restarts first.
void start_startup_update(App& app, std::function<void()> open_windows);

}  // namespace velmor::updates
