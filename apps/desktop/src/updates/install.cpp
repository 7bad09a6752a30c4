// The install of a ready update over the running program, and the restart into it.
#include "base/workers.h"
#include "files/atomic_write.h"
#include "game/process_host.h"
#include "launcher/instances.h"
#include "launcher/launcher.h"
#include "os/own_process.h"
#include "updates/releases.h"
#include "updates/saved_update.h"
#include "updates/self_update.h"

namespace velmor::updates {
namespace {

/// Puts the new program where the running one lies: a sibling with the old mode, flushed, then renamed over it.
Result<> install_program(const Path& executable, std::string_view bytes) {
  // Checked before the disk is touched, so a package for another machine leaves the running
  // program alone.
  if (!is_native_program(bytes)) return fail("The update is not a program for this computer");
  const auto current = TRY(os::file_info(executable));
  auto replacement = TRY(TemporaryFile::beside(executable));
  TRY(replacement.write(bytes));
  // The mode and the flush come before the rename. Once renamed, this is what the next start runs,
  // so it must already be executable and complete on disk.
  TRY(replacement.file().set_permissions(current.permissions));
  TRY(replacement.sync());
  TRY(replacement.publish_as(executable));
  // The new program is in place whatever this says.
  os::sync_directory(executable.parent_path()).ignore();
  return {};
}

// Gives the same sentence to the update state and to the caller as the failure.
Result<> refuse_install(App& app, std::string sentence) {
  app.updates->change([&](UpdateState& state) { state.status.error = sentence; });
  return fail("{}", sentence);
}

std::optional<std::string> running_instance(Launcher& launcher) {
  for (const auto& instance : list_instances(launcher)) {
    if (launcher.process_host->is_instance_running(instance.id)) return instance.name;
  }
  return std::nullopt;
}

Result<> install_downloaded_update(App& app) {
  // The gate is taken first, so the checks below hold until the exit. If it is refused there is
  // nothing to give back, which is why this one refusal does not go through the helper below.
  if (const auto begun = app.activities.begin_update_restart(); !begun) {
    return refuse_install(app, std::string(begun.error().message()));
  }
  // From here on a refusal has to open the gate again, or the launcher could start no activity
  // afterwards.
  const auto refuse = [&app](std::string sentence) {
    app.activities.cancel_update_restart();
    return refuse_install(app, std::move(sentence));
  };
  if (const auto valid = revalidate_development_update(app, true); !valid) {
    return refuse(std::string(valid.error().message()));
  }
  if (const auto name = running_instance(*app.launcher)) {
    return refuse(fmt::format("Close Minecraft in {} before restarting to update.", *name));
  }

  std::optional<DownloadedUpdate> package;
  bool saved = false;
  // The package is taken out in the same change that sets the phase, so two calls cannot both
  // install it. With no package the change returns false and leaves the phase and error as they
  // were.
  app.updates->change_if([&](UpdateState& state) {
    package = std::exchange(state.package, std::nullopt);
    saved = state.package_saved;
    if (!package) return false;
    state.status.phase = UpdatePhase::installing;
    state.status.error = std::nullopt;
    return true;
  });
  if (!package) return refuse("No downloaded update is ready.");

  const auto folder = saved_update_folder(app.launcher->data_directory);
  const auto installed = [&]() -> Result<> {
    // Marked before the program is replaced, so an attempt that is cut off midway is already on
    // record.
    if (saved) TRY(mark_receipt_attempted(folder));
    const auto& program = os::running_program();
    if (!program) return fail(program.error());
    return install_program(program->executable, package->bytes);
  }();
  if (!installed) {
    // Puts back what was taken, so the player can try again without another download.
    app.updates->change([&](UpdateState& state) {
      state.package = std::move(package);
      state.package_saved = saved;
      state.status.phase = UpdatePhase::ready;
    });
    return refuse(fmt::format("Couldn't install the launcher update: {}", installed.error().text()));
  }

  discard_saved_update(app.launcher->data_directory);
  // Set before the exit is asked for. The gate stays closed on this path, so nothing new begins
  // while the program ends.
  app.restart_after_exit = true;
  app.host.exit(0);
  return {};
}

}  // namespace

Result<> install_update(App& app) {
  Result<> installed;
  // The lambda returns success even when the install was refused, so a failure here means a panic.
  // A refusal travels in the other result and has already opened the gate itself.
  const auto contained = contain_panic([&] {
    installed = install_downloaded_update(app);
    return Result<>();
  });
  // A fault past the gate must not leave it closed.
  if (!contained) app.activities.cancel_update_restart();
  return contained ? installed : contained;
}

}  // namespace velmor::updates
