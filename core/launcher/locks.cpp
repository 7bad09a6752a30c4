/*
 * Keeps short changes, long content work and pack installs on one instance out of each other's
 * way. run_instance_mutation only tries for the installation lock and turns a busy instance down,
 * while acquire_instance_guard waits for that lock, registers a guard and then waits for its turn.
 * Both take the gate first and the installation lock second, and both make the pack and journal
 * checks while they hold the two.
 */
#include "launcher/locks.h"

#include "game/process_host.h"
#include "launcher/content_index.h"
#include "launcher/instances.h"
#include "launcher/mod_updates.h"
#include "launcher/packs.h"

namespace velmor {

Result<> ensure_no_pack_install_running(Launcher& launcher, Uuid id) {
  TRY(ensure_no_pending_pack_swap(launcher.data_directory, id));
  if (launcher.pack_installs->running.lock()->contains(id)) return fail("Wait for the modpack installation to finish");
  return {};
}

Result<> ensure_not_guarded(Launcher& launcher, Uuid id) {
  if (launcher.guards.is_in_use(id)) return fail("Wait for this instance’s mod installations to finish");
  return {};
}

bool is_instance_in_play(Launcher& launcher, Uuid id) { return launcher.process_host->is_instance_in_play(id); }

bool is_any_instance_in_play(Launcher& launcher, const std::vector<Instance>& instances) {
  std::vector<Uuid> ids;
  for (const auto& instance : instances) ids.push_back(instance.id);
  return launcher.process_host->is_any_instance_in_play(ids);
}

Result<> ensure_not_running(Launcher& launcher, Uuid id) {
  if (is_instance_in_play(launcher, id)) return fail("Stop this instance before changing its settings or mods");
  return {};
}

Result<> run_instance_mutation(Launcher& launcher, std::optional<Uuid> id,
                               const std::function<Result<>(InstanceLibrary&)>& change) {
  const std::shared_lock gate(launcher.gate);
  std::unique_lock installation(launcher.installation, std::try_to_lock);
  if (!installation) return fail("Wait for the current installation to finish");
  if (!id) return change(*launcher.library.lock());
  TRY(ensure_no_pack_install_running(launcher, *id));
  TRY(require_no_mod_update_journal(launcher, *id));
  TRY(ensure_not_guarded(launcher, *id));
  TRY(ensure_not_running(launcher, *id));

  const auto instance = find_instance(launcher, *id);
  const auto before = instance ? snapshot_content_stamps(*instance) : ContentStamps();
  auto changed = change(*launcher.library.lock());
  // Indexing goes on under the gate alone, so other work can have the installation lock meanwhile.
  // It also follows a failed change, which may have altered files before it failed.
  installation.unlock();
  sync_instance_content_index(launcher, *id, before);
  return changed;
}

Result<InstanceUse> acquire_instance_guard(Launcher& launcher, Uuid id, ContentKind kind) {
  std::shared_lock gate(launcher.gate);
  std::unique_lock installation(launcher.installation);
  TRY(ensure_no_pack_install_running(launcher, id));
  TRY(require_no_mod_update_journal(launcher, id));
  auto instance = TRY(find_instance(launcher, id));
  auto folder = TRY(ensure_content_directory(instance, kind));
  // Registered under the installation lock, so it cannot fall between a mutation's guard check and
  // its change.
  auto guard = launcher.guards.register_use(id);
  // Released before the wait: the holder of the turn may need this lock to finish, as
  // apply_selected_mod_updates does, and both would hang.
  installation.unlock();

  guard.turn.lock();
  return InstanceUse{std::move(gate), std::move(guard), std::move(instance), std::move(folder)};
}

}  // namespace velmor
