/*
 * Binds the page's account commands to the launcher's account store, which the functions here lock
 * for the length of a single call. Those that switch, remove or sign out an account also wake the
 * backend sync. Failures reach the page as text, except where a command names account_error, which
 * sends a classified JSON value instead.
 */
#include "accounts/account_store.h"
#include "accounts/sign_in/failures.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/launcher.h"
#include "shell/sign_in.h"

namespace velmor {
namespace {

json::Raw account_error(const CoreError& error) { return {json::write(classify_sign_in_error(error)).value()}; }

/// Lets the backend hear of the change when the scope ends, however it went.
Cleanup sync_backend_afterwards(App& app) {
  return Cleanup([&app] { app.backend_sync.wake(); });
}

AccountState account_state(Launcher& launcher) { return launcher.accounts->lock()->build_account_state(); }

Result<AccountState> account(Launcher& launcher) { return launcher.accounts->lock()->refresh_active_account(); }

Result<AccountState> remember_account(Launcher& launcher) {
  return launcher.accounts->lock()->remember_active_account();
}

Result<AccountState> select_account(App& app, const std::string& uuid) {
  // Declared before the store is locked, so it is destroyed after the lock's temporary is gone:
  // the sync is woken once this call has released the store, and also when the switch fails.
  const auto sync = sync_backend_afterwards(app);
  return app.launcher->accounts->lock()->switch_active_account(uuid);
}

Result<AccountState> remove_account(App& app, const std::string& uuid) {
  const auto sync = sync_backend_afterwards(app);
  return app.launcher->accounts->lock()->remove_account_entry(uuid);
}

Result<> sign_out(App& app) {
  const auto sync = sync_backend_afterwards(app);
  return app.launcher->accounts->lock()->sign_out_active_account();
}

}  // namespace

void add_account_commands(Commands& commands) {
  commands.add({.name = "begin_sign_in", .describe_failure = account_error}, begin_sign_in);
  commands.add({.name = "cancel_sign_in"}, cancel_sign_in);
  commands.add({.name = "account_state"}, account_state);
  commands.add({.name = "account", .activity = account_activity, .describe_failure = account_error}, account);
  commands.add({.name = "remember_account", .activity = "saving your Minecraft account"}, remember_account);
  // A missing or unreadable uuid is still answered as plain text, because account_error is applied
  // to failures from running the command, a refused activity among them, and not to failures from
  // reading its arguments.
  commands.add({.name = "select_account", .activity = account_activity, .describe_failure = account_error},
               keys("uuid"),
               select_account);
  commands.add({.name = "remove_account", .activity = "removing a Minecraft account"}, keys("uuid"), remove_account);
  commands.add({.name = "sign_out", .activity = "signing out of Minecraft"}, sign_out);
}

}  // namespace velmor
