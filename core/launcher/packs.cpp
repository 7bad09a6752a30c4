/*
 * Installs modpacks as new instances or switches linked ones to another version, and lets a run be
 * paused and resumed. run_pack_install admits the request, which enters a cancel token in the
 * table and saves the request, then reads the last checkpoint and runs install_pack_archive. That
 * stages the pack under the gate alone and takes the installation lock only to create or switch
 * the instance. The token in the table is what pausing acts on, and its entry is what makes other
 * work refuse the instance meanwhile. The three install_pack_from functions skip admission and go
 * straight to staging under a random id.
 */
#include "launcher/packs.h"

#include "content/details/details_cache.h"
#include "content/store/downloads.h"
#include "files/managed_path.h"
#include "game/process_host.h"
#include "instances/ownership.h"
#include "instances/settings.h"
#include "launcher/content_index.h"
#include "launcher/instances.h"
#include "net/verification.h"
#include "os/process.h"
#include "packs/version_switch.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<Installed> = json::record("Installed", field<&Installed::instance>("instance"));
// The instance is read and written bare, without an object around it, and the same goes for the
// event of Paused. Reading and writing have to change together.
void json::Codec<Installed>::read(Reader& in, Installed& value) { json::read(in, value.instance); }
void json::Codec<Installed>::write(Writer& out, const Installed& value) { json::write(out, value.instance); }
void json::Codec<Paused>::read(Reader& in, Paused& value) { json::read(in, value.event); }
void json::Codec<Paused>::write(Writer& out, const Paused& value) { json::write(out, value.event); }

namespace {

struct Run {
  Launcher& launcher;
  PackStaging staging;
  bool update = false;
};

PackServices pack_services(Launcher& launcher) {
  return {launcher.net, *launcher.content_downloads, launcher.data_directory, launcher.closing.get_token()};
}

// Turns a staged pack into a stored instance. The caller must not hold the installation lock,
// which is taken here. The order matters: the files are marked and flushed, the folder gets its
// final place, and only then does the library store the record.
Result<Instance> create_pack_instance(Launcher& launcher, StagedPack staged) {
  const std::scoped_lock installation(launcher.installation);
  auto instance = std::move(staged.profile);
  const auto settings = TRY(load_launcher_settings(launcher.data_directory));
  apply_settings_to_instance(settings, instance);
  instance.recommended_memory_mb = staged.recommended_memory_mb;
  // The pack's recommendation can raise the limit from the settings but not lower it: with a limit
  // of 4096, a recommendation of 6144 gives 6144, and one of 2048 leaves 4096.
  if (instance.recommended_memory_mb && *instance.recommended_memory_mb > instance.memory_max_mb) {
    instance.memory_max_mb = *instance.recommended_memory_mb;
  }
  if (TRY(os::find_entry(instance.directory))) return fail("Pack destination already exists");

  // Held until the record is stored, so that no other instance can take the chosen name in
  // between.
  auto library = launcher.library.lock();
  instance.name = library->unique_instance_name(instance.name);
  const auto& staging = staged.staging_dir.path();
  const auto readied = [&]() -> Result<> {
    // Until the record is stored, nothing else tells a later start that this folder is no instance of the player's.
    TRY(write_file_atomically(staging / unstored_marker_name, instance.id.text(), Durability::unflushed));
    // A power cut after the instance is stored must not leave it with files that were never written.
    return flush_staged_pack(launcher.data_directory, staging);
  }();
  if (!readied) return fail(told_outside_staging(readied.error(), staging, instance.directory.parent_path()));
  TRY(save_pack_profile(launcher.data_directory, instance));
  TRY(staged.staging_dir.publish_as(instance.directory));
  // The folder's new place is made durable before the record that refers to it is stored.
  TRY(os::sync_directory(instance.directory.parent_path())
          .context("Could not save {}", instance.directory.parent_path()));
  auto stored = library->store_instance(instance, Storing::new_instance);
  if (!stored) {
    // The folder is already public, so it is taken away again. The player is told why storing
    // failed, even if this cleanup fails too.
    remove_unstored_pack_folder(instance.directory, instance.id).ignore();
    return stored;
  }
  return stored;
}

// Does the work common to all installs. The gate is held from start to end, but staging runs
// without the installation lock, so a long download does not make changes of other instances fail.
Result<Instance> install_pack_archive(const Run& run, const PackSource& source) {
  auto& launcher = run.launcher;
  const std::shared_lock gate(launcher.gate);
  const auto id = run.staging.progress.id();
  if (!run.update && find_instance(launcher, id)) return fail("Instance already exists");
  auto staged = TRY(stage_pack_source(pack_services(launcher), run.staging, source));
  // Copied out first, because `staged` is moved away below while the verified files are still
  // needed after the install.
  const auto verified = staged.verified;
  // Pausing works only until saving begins. A failure here returns before the instance is created
  // or switched.
  TRY(run.staging.progress.enter_saving_stage());

  Instance instance;
  if (run.update) {
    const std::scoped_lock installation(launcher.installation);
    instance = TRY(update_linked_modpack(launcher.library, launcher.data_directory, std::move(staged)));
  } else {
    instance = TRY(create_pack_instance(launcher, std::move(staged)));
  }
  // Done only now, because the files are remembered under the instance's own directory and not
  // under staging.
  if (verified) verified->remember_verified_files(instance.directory, *launcher.verification);
  launcher.mod_details->read_instance_mod_details(instance);
  reindex_instance_all_kinds(launcher, instance.id);
  return instance;
}

Result<Instance> install_as_new_instance(Launcher& launcher, const PackSource& source, const OptionalFiles& selection) {
  // The random id is never entered in the table, so pause_pack_installation finds nothing to pause
  // for these installs.
  const auto progress = new_pack_progress(Uuid::random());
  return install_pack_archive({launcher, {*progress, selection}}, source);
}

/// Checks an install request under the gate and the installation lock, and enters it into the table.
Result<CancelToken> admit_pack_install(Launcher& launcher, const Request& request, std::optional<Path>& parent) {
  // Both locks end with this function, and install_pack_archive takes the gate anew. The table
  // entry bridges that gap, since ensure_no_pack_install_running refuses the instance as long as
  // it is there.
  const std::shared_lock gate(launcher.gate);
  const std::scoped_lock installation(launcher.installation);
  const auto& root = launcher.data_directory;
  TRY(ensure_no_pending_pack_swap(root, request.id));
  if (request.update) {
    if (launcher.process_host->is_instance_running(request.id) || launcher.guards.is_in_use(request.id)) {
      return fail("{}", pack_switch_busy);
    }
    const auto instance = TRY(launcher.library.lock()->find_instance(request.id));
    if (!instance.pack) return fail("Instance is not linked to a modpack");
    // A pack without a provider passes; only one that names a provider but no project is turned
    // down.
    if (instance.pack->provider && !instance.pack->project_id) {
      return fail("This instance has no saved provider project. Unlink it or install a fresh copy of the pack.");
    }
    const auto files = TRY(resolve_managed_path(instance.directory, pack_files_name));
    if (!TRY(os::find_entry(files))) {
      return fail("The installed pack file list is missing. Unlink the instance or install a fresh copy of the pack.");
    }
    if (os::is_folder_in_use(instance.directory)) return fail("{}", pack_switch_busy);
    // The new version is staged under the folder that holds the instance. For a new install
    // `parent` stays empty.
    parent = instance.directory.parent_path();
  } else if (launcher.library.lock()->find_instance(request.id)) {
    return fail("Instance already exists");
  }

  // The table stays locked from the lookup to the entry, so two requests for one id cannot both
  // get in. The request is saved before the entry is made, so a failed save leaves no entry that
  // would block the instance.
  auto table = launcher.pack_installs->running.lock();
  if (table->contains(request.id)) return fail("Pack installation is already running");
  TRY(save_pack_request(root, request));
  auto token = new_cancel_token();
  (*table)[request.id] = token;
  return token;
}

/// Forwards each record with the earlier run's position, and keeps the journal's checkpoint in step.
class ChannelSink {
 public:
  ChannelSink(Launcher& launcher, Uuid id, std::optional<Checkpoint> resume, PackProgressSink channel)
      : launcher_(launcher), id_(id), resume_(resume), channel_(std::move(channel)) {}

  void operator()(PackProgressEvent event) {
    auto stamped = stamp_progress_bytes(std::move(event), resume_);
    // The checkpoint is saved before the event is moved to the channel. If saving fails, the
    // player still sees the progress.
    save_checkpoint(stamped, false).ignore();
    channel_(std::move(stamped));
  }

  /// Saves the position once a stage with a byte total has passed the earlier run's.
  Result<> save_checkpoint(const PackProgressEvent& event, bool always) {
    if (event.resume_checkpoint || !event.total || !event.total_bytes) return {};
    auto state = state_.lock();
    // Ordinary events are thinned out. After a save at 10 s, new bytes at 11 s are skipped and
    // those at 12 s are saved, while an event that reaches the total is saved at once. An
    // unchanged position is not written again. `always` lifts these limits, but not the condition
    // above.
    if (!always) {
      if (state->bytes == event.verified_bytes) return {};
      const bool done = event.verified_bytes == *event.total_bytes;
      if (!done && state->saved && Clock::now() - *state->saved < 2s) return {};
    }
    TRY(save_pack_checkpoint(launcher_.data_directory, id_, event.verified_bytes, *event.total_bytes));
    // Noted only after a successful save, so that the next event tries again after a failed one.
    state->bytes = event.verified_bytes;
    state->saved = Clock::now();
    return {};
  }

  const std::optional<Checkpoint>& resume() const { return resume_; }

 private:
  struct State {
    std::optional<std::uint64_t> bytes;
    std::optional<Clock::time_point> saved;
  };
  Launcher& launcher_;
  const Uuid id_;
  const std::optional<Checkpoint> resume_;
  const PackProgressSink channel_;
  Guarded<State> state_;
};

}  // namespace

// Every return after admission has to come after the table entry is erased, or the instance would
// stay refused and could not be installed again while the launcher runs.
Result<PackInstallOutcome> run_pack_install(Launcher& launcher, const Request& request,
                                            const std::optional<Path>& downloads, PackProgressSink sink) {
  std::optional<Path> staging_parent;
  const auto token = TRY(admit_pack_install(launcher, request, staging_parent));
  auto resume = read_pack_checkpoint(launcher.data_directory, request.id);
  if (!resume) {
    launcher.pack_installs->running.lock()->erase(request.id);
    return fail(std::move(resume).error());
  }
  // A checkpoint at zero bytes has nothing to resume from and counts as none.
  if (*resume && (*resume)->bytes == 0) resume->reset();

  // Shared, because the progress callback uses it during the run and the paused branch below needs
  // it once more.
  const auto channel = std::make_shared<ChannelSink>(launcher, request.id, *resume, std::move(sink));
  PackInstallProgress progress(
      request.id, [channel](PackProgressEvent event) { (*channel)(std::move(event)); }, token);
  progress.staging_parent = staging_parent;
  progress.set_stage(PackPhase::resolving, "Resolving pack version");
  auto installed = install_pack_archive(
      {launcher, {progress, OptionalFiles{}, {true, downloads}}, request.update.has_value()}, request.source);
  launcher.pack_installs->running.lock()->erase(request.id);

  if (installed) {
    // The instance is installed, so leftovers of the journal do not turn success into failure. The
    // failed and paused branches leave that folder alone.
    remove_pack_install_dir(launcher.data_directory, request.id).ignore();
    return Installed{std::move(*installed)};
  }
  // With the token set, the failure is the pause taking effect and is reported as Paused.
  // Otherwise it is a real error.
  if (!is_flag_set(token)) return fail(std::move(installed).error());
  auto event = stamp_progress_bytes(progress.snapshot(), channel->resume());
  // Saved regardless of the two-second limit, so the next run starts from the position shown here.
  // If that fails, the caller gets the error instead of Paused.
  TRY(channel->save_checkpoint(event, true));
  return Paused{std::move(event)};
}

Result<Instance> install_pack_from_file(Launcher& launcher, const Path& archive, const OptionalFiles& selection) {
  return install_as_new_instance(launcher, {PackSource::local, archive.native()}, selection);
}

Result<Instance> install_pack_from_curseforge(Launcher& launcher, std::string file, const OptionalFiles& selection) {
  return install_as_new_instance(launcher, {PackSource::curseforge, std::move(file)}, selection);
}

Result<Instance> install_pack_from_modrinth(Launcher& launcher, std::string version, const OptionalFiles& selection) {
  return install_as_new_instance(launcher, {PackSource::modrinth, std::move(version)}, selection);
}

Result<PackPreview> preview_pack_archive(Launcher& launcher, std::optional<std::string> version,
                                         std::optional<Path> archive, bool curseforge) {
  const std::shared_lock gate(launcher.gate);
  return preview_pack_files(pack_services(launcher), version, archive, curseforge);
}

bool pause_pack_installation(Launcher& launcher, Uuid id) {
  const auto table = launcher.pack_installs->running.lock();
  const auto running = table->find(id);
  // An id without a running install gives false, as does a pause that was not accepted.
  return running != table->end() && request_pause(running->second);
}

Result<> dismiss_pack_installation(Launcher& launcher, Uuid id) {
  // Held through the removal: admission needs this table before it saves a request, so it cannot
  // write one for this id while the folder is being removed.
  const auto table = launcher.pack_installs->running.lock();
  if (table->contains(id)) return fail("Wait for the pack installation to finish");
  TRY(ensure_no_pending_pack_swap(launcher.data_directory, id));
  return remove_pack_install_dir(launcher.data_directory, id);
}

// Does not consult the table, so running installs are not filtered out here.
Result<std::vector<PendingPackInstall>> pending_pack_installs(Launcher& launcher) {
  return scan_pending_pack_installs(launcher.data_directory);
}

}  // namespace velmor
