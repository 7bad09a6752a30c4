/*
 * Runs storage work under the exclusive gate, taken at once or not at all. The player's own
 * commands fail with a message when the gate is busy, while the automatic pass reports itself
 * skipped. Measuring is given the check from interruption_check, which ends it for a quit, a
 * waiting launch or an update restart.
 */
#include "launcher/storage.h"

#include "instances/settings.h"
#include "launcher/instances.h"
#include "launcher/locks.h"
#include "launcher/prepare.h"
#include "storage/leftovers.h"
#include "storage/references.h"
#include "storage/report.h"

namespace velmor {
namespace {

using ExclusiveGate = std::unique_lock<LauncherGate>;

Result<ExclusiveGate> take_gate_at_once(Launcher& launcher) {
  ExclusiveGate gate(launcher.gate, std::try_to_lock);
  if (!gate) return fail("Wait for downloads and installations to finish");
  return gate;
}

// The check keeps references to the launcher and the watch, so it must not outlive the call that
// they were passed to.
StopCheck interruption_check(const Launcher& launcher, const RestartWatch& restart) {
  return [&launcher, &restart]() -> Result<> {
    if (restart.quitting.stop_requested()) return fail("Storage work stopped because the launcher is closing.");
    TRY(check_storage_refresh_allowed(launcher));
    if (restart.current() != restart.generation) return fail("Storage refresh interrupted by the launcher update.");
    return {};
  };
}

}  // namespace

Result<Report> refresh_storage_under_gate(Launcher& launcher, const RestartWatch& restart) {
  const auto gate = TRY(take_gate_at_once(launcher));
  return refresh_storage_report(
      launcher.data_directory, list_instances(launcher), interruption_check(launcher, restart));
}

Result<CleanupOutcome> clean_cached_files(Launcher& launcher, CleanupKind kind, std::vector<std::string> chosen) {
  const auto gate = TRY(take_gate_at_once(launcher));
  // A launch lets go of the gate once the game has started, so holding the gate doesn't rule out a
  // running game.
  if (is_any_instance_in_play(launcher, list_instances(launcher))) {
    return fail("Close Minecraft before cleaning cached files");
  }
  return remove_cached_objects(launcher.data_directory, list_instances(launcher), kind, std::move(chosen));
}

Result<> trash_storage_leftover(Launcher& launcher, const Path& path) {
  const auto gate = TRY(take_gate_at_once(launcher));
  return trash_leftover_folder(launcher.data_directory, list_instances(launcher), path);
}

Result<RetentionPass> apply_cache_retention(Launcher& launcher, const RestartWatch& restart) {
  const auto retention = TRY(load_launcher_settings(launcher.data_directory)).cache_retention_days;
  // No retention means that nothing expires: an empty outcome, without trying the gate. Zero days
  // is a set value and goes on.
  if (!retention) return CleanupOutcome();
  auto gate = ExclusiveGate(launcher.gate, std::try_to_lock);
  if (!gate) return PassSkipped();
  const auto instances = list_instances(launcher);
  if (is_any_instance_in_play(launcher, instances)) return PassSkipped();

  const auto stop = interruption_check(launcher, restart);
  auto expired = refresh_storage_inspection(launcher.data_directory, instances, *retention, stop);
  // A launch turns the interrupted measurement into a skipped pass; a quit or an update restart
  // stays an error.
  if (!expired && !check_storage_refresh_allowed(launcher)) return PassSkipped();
  const auto names = TRY(std::move(expired));

  // The player may have chosen to keep files longer while this pass measured.
  if (TRY(load_launcher_settings(launcher.data_directory)).cache_retention_days != retention) return PassSkipped();
  return delete_unused_objects(launcher.data_directory, names, &stop);
}

}  // namespace velmor
