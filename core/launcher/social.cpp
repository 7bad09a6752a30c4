/*
 * Asks for development grants and ends backend sessions by way of the launcher's stop sources.
 */
#include "launcher/social.h"

#include "base/wake_signal.h"
#include "social/backend.h"

namespace velmor {

Result<std::optional<DevelopmentGrant>> check_development_access(Launcher& launcher) {
  return request_development_grant(*launcher.accounts, launcher.closing.get_token());
}

void close_backend_sessions(Launcher& launcher) {
  launcher.closing.request_stop();
  // Account work gets five more seconds before it is asked to stop too.
  launcher.account_work_timer = std::jthread([&launcher](std::stop_token stop) {
    if (sleep_unless_stopped(5s, stop)) launcher.account_work.request_stop();
  });
  launcher.backend->close_backend_sessions();
}

}  // namespace velmor
