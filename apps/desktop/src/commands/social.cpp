/*
 * Registers three commands that forward to the launcher's backend: the online count, a snapshot
 * for one account, and an action applied to an account. Results go back unchanged, failures
 * included. Only the change names an activity; the two reads name none.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/launcher.h"
#include "social/backend.h"

namespace velmor {
namespace {

Result<std::int64_t> social_count(Launcher& launcher) { return launcher.backend->fetch_online_count(); }

Result<social::Snapshot> social_snapshot(Launcher& launcher, Uuid account) {
  return launcher.backend->fetch_social_snapshot(account);
}

Result<> social_change(Launcher& launcher, Uuid account, const social::Action& action) {
  return launcher.backend->apply_social_action(account, action);
}

}  // namespace

void add_social_commands(Commands& commands) {
  commands.add({.name = "social_count"}, social_count);
  commands.add({.name = "social_snapshot"}, keys("account"), social_snapshot);
  commands.add(
      {.name = "social_change", .activity = "saving your Friends changes"}, keys("account", "action"), social_change);
}

}  // namespace velmor
