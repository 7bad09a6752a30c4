/*
 * Takes an instance through checks, installation and start as one chain. prepare_instance passes
 * the gate, claims the installation lock, refuses conflicting work and hands a copy of the
 * instance to run_preparation, which either verifies the files or signs in and starts the game.
 * Both ways go through install_and_remember, which loads and saves the verification cache around
 * the installation. Progress reaches the player through the process host's run status, while the
 * plan or the error goes back to the caller.
 */
#include "launcher/prepare.h"

#include "base/workers.h"
#include "content/install/launch_check.h"
#include "files/flush_batch.h"
#include "game/process_host.h"
#include "install/java/check_cache.h"
#include "install/launch_prepare.h"
#include "instances/memory.h"
#include "launcher/accounts.h"
#include "launcher/instances.h"
#include "launcher/locks.h"
#include "launcher/mod_updates.h"
#include "launcher/play.h"
#include "net/verification.h"

namespace velmor {
namespace {

using Destination = std::optional<RecentPlay>;

// The announcement covers the wait for the gate and nothing more: storage work on the exclusive
// side sees a count above zero at its next check and gives up, which lets this shared lock
// through. With two launches waiting the count is 2, and the first to enter leaves 1, so the other
// is still announced.
std::shared_lock<LauncherGate> enter_gate(Launcher& launcher, bool launch) {
  if (launch) ++launcher.launch_announcements;
  std::shared_lock gate(launcher.gate);
  if (launch) --launcher.launch_announcements;
  return gate;
}

Result<> ensure_nothing_in_the_way(Launcher& launcher, Uuid id) {
  TRY(ensure_no_pack_install_running(launcher, id));
  TRY(require_no_mod_update_journal(launcher, id));
  // Asked before the wider check below, which this instance would trip as well, so that the player
  // reads the more exact message.
  if (is_instance_in_play(launcher, id)) return fail("Instance is already running");
  TRY(ensure_not_guarded(launcher, id));
  // Games share their libraries and their Java, which an installation may replace.
  if (is_any_instance_in_play(launcher, list_instances(launcher))) {
    return fail("Stop running games before preparing another installation");
  }
  return {};
}

/// Its client reports to the instance's run status.
InstallServices install_services(Launcher& launcher, Uuid id, std::shared_ptr<VerificationCache> verification) {
  auto& host = *launcher.process_host;
  auto client = launcher.net;
  client.status = [&host, id](std::string_view message) { host.set_run_phase(id, RunPhase::preparing, message); };
  client.progress = [&host, id](const ProgressReport& report) { host.set_run_progress(id, report); };
  client.verification = std::move(verification);
  client.flush_batch = std::make_shared<FlushBatch>();
  // Shared by the check of the instance's content and the installation of the game.
  client.link_free_folders = std::make_shared<os::LinkFreeFolders>();
  const auto log = [&host, id](std::string_view line) { host.log_launcher_line(id, line); };
  return {std::move(client), launcher.data_directory, *launcher.java_checks, log};
}

Result<LaunchPlan> install(Launcher& launcher, const InstallServices& services, const Instance& instance,
                           const Destination& destination) {
  const auto& client = services.client;
  // The instance's content and the game's files lie apart, so they are checked side by side; a failure of the content
  // is still the one told first.
  std::optional<Result<>> content;
  std::optional<Result<LaunchPlan>> plan;
  TRY(fan_out({2}, 2, [&](std::size_t job) -> Result<> {
    if (job == 1) {
      client.status("Resolving game and loader metadata");
      plan = instance_launch_prepare(services, instance, destination);
    } else {
      content = verify_instance_content_for_launch(instance, *client.verification, client, *launcher.content_downloads);
    }
    // A job reports success even when its result is a failure: both results are kept, and the
    // lines below choose which error is told.
    return {};
  }));
  TRY(std::move(*content));
  return std::move(*plan);
}

/// What was verified is remembered after a failure too, but only once it is safely on the disk.
Result<LaunchPlan> install_and_remember(Launcher& launcher, const Instance& instance, const Destination& destination,
                                        Verify depth) {
  const auto verification = TRY(load_verification_cache(*launcher.verification, depth));
  const auto services = install_services(launcher, instance.id, verification);
  auto plan = install(launcher, services, instance, destination);

  // The flush comes before the save, since a cache entry that reached the disk ahead of its file's
  // data would vouch for a damaged file after a crash. When the plan failed, its own error goes
  // before that of a failed save.
  auto saved = services.client.flush_batch->finish(launcher.data_directory);
  if (saved) saved = verification->save();
  if (plan && !saved) return fail(saved.error());
  return plan;
}

Result<LaunchPlan> verify_only(Launcher& launcher, const Instance& instance, const Destination& destination) {
  auto plan = TRY(install_and_remember(launcher, instance, destination, Verify::everything));
  launcher.process_host->set_run_phase(instance.id, RunPhase::ready, "Files verified; ready to launch after sign-in");
  return plan;
}

Result<LaunchPlan> install_and_start(Launcher& launcher, const Instance& instance, const Destination& destination) {
  // Asked first so that nobody waits for a download in vain, and again because a session can expire during one.
  const auto account = TRY(restore_active_session(launcher)).id;
  // The second look at the session goes by the id kept above, so the game starts with that account
  // even if another was selected during the download.
  auto plan = TRY(install_and_remember(launcher, instance, destination, Verify::changed_files));
  const auto player =
      TRY(restore_session_for_account(launcher, account).context("Sign-in expired during installation"));

  if (const auto started = start_game(launcher, instance, plan, player); !started) {
    // A failed start casts doubt on the remembered check of this Java, so it is dropped rather
    // than relied on next time.
    launcher.java_checks->forget_java_check(plan.java.path);
    return fail(started.error());
  }
  return plan;
}

// Takes the instance by value: the automatic memory is worked out for this one plan and written
// into the copy.
Result<LaunchPlan> run_preparation(Launcher& launcher, Instance instance, bool launch, const Destination& destination) {
  launcher.process_host->set_run_phase(instance.id, RunPhase::preparing, "Checking installed files");
  if (instance.memory_mode == MemoryMode::automatic) {
    const auto total = TRY(read_system_memory_mb());
    apply_automatic_memory(instance, total);
  }
  return launch ? install_and_start(launcher, instance, destination) : verify_only(launcher, instance, destination);
}

}  // namespace

Result<LaunchPlan> prepare_instance(Launcher& launcher, Uuid id, bool launch, std::optional<Uuid> recent) {
  const Stopwatch preflight;
  const auto gate = enter_gate(launcher, launch);
  const auto waited = preflight.elapsed();
  // Tried and not waited for, so a second preparation fails at once instead of queueing behind a
  // long download. The gate is shared here and wouldn't keep the two apart.
  const std::unique_lock installation(launcher.installation, std::try_to_lock);
  if (!installation) return fail("Another installation is in progress");

  TRY(ensure_nothing_in_the_way(launcher, id));
  auto instance = TRY(find_instance(launcher, id));
  Destination destination;
  if (recent) destination = TRY(resolve_recent_destination(launcher, instance, *recent));

  auto& host = *launcher.process_host;
  if (launch) {
    host.reset_run_status(id);
    host.log_launcher_line(
        id,
        fmt::format(
            "Launch preflight took {} ms ({} ms waiting for storage).", preflight.elapsed().count(), waited.count()));
  }
  auto plan = run_preparation(launcher, std::move(instance), launch, destination);
  // Refusals before run_preparation return without a failed phase; a failure inside it is also
  // written to the run status.
  if (plan) return mask_account_placeholders(std::move(*plan));
  host.set_run_phase(id, RunPhase::failed, plan.error().text());
  return plan;
}

Result<> check_storage_refresh_allowed(const Launcher& launcher) {
  if (launcher.launch_announcements > 0) return fail("Storage refresh deferred while Minecraft starts.");
  return {};
}

}  // namespace velmor
