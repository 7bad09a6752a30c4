/*
 * Keeps the state of the self-update and tells listeners about its changes. The methods that move
 * the update from phase to phase go through `change`, and so through `change_if`, which edits
 * under the lock, raises the revision and announces a copy once the lock is released.
 * `begin_update_check` is the exception: it takes the lock itself and leaves the announcement to a
 * following `publish_update_status`. `set_update_channel` announces nothing.
 */
#include "updates/update_state.h"

#include "json/json.h"

namespace velmor {

// Only the status has a JSON form here. The rest of `UpdateState`, such as the package bytes and
// the request headers, is not part of it.
template <>
inline constexpr auto json::fields<updates::UpdateStatus> = json::record(
    "UpdateStatus", json::field<&updates::UpdateStatus::revision>("revision"),
    json::field<&updates::UpdateStatus::current_version>("currentVersion"),
    json::field<&updates::UpdateStatus::channel>("channel"), json::field<&updates::UpdateStatus::phase>("phase"),
    json::field<&updates::UpdateStatus::version>("version"), json::field<&updates::UpdateStatus::notes>("notes"),
    json::field<&updates::UpdateStatus::downloaded>("downloaded"), json::field<&updates::UpdateStatus::total>("total"),
    json::field<&updates::UpdateStatus::error>("error"));

VELMOR_JSON_RECORD(updates::UpdateStatus);

}  // namespace velmor

namespace velmor::updates {

// Doubles as the gate for new checks: a phase without an interval, such as downloading or ready,
// admits none. After an error the wait is 60 s on every channel; otherwise it is 60 s on
// development and 1800 s elsewhere.
std::optional<std::chrono::seconds> check_interval(UpdatePhase phase, Channel channel) {
  switch (phase) {
    case UpdatePhase::current:
    case UpdatePhase::available: return channel == Channel::development ? 60s : 1800s;
    case UpdatePhase::error: return 60s;
    default: return std::nullopt;
  }
}

// An unconfigured build starts as disabled, a phase without an interval, so even a forced check is
// refused.
Updates::Updates(std::string running_version, bool configured, Announce announce)
    : state_(UpdateState{.status = {.current_version = std::move(running_version),
                                    .phase = configured ? UpdatePhase::current : UpdatePhase::disabled}}),
      announce_(std::move(announce)) {}

void Updates::change(const std::function<void(UpdateState&)>& change) {
  change_if([&](UpdateState& state) {
    change(state);
    return true;
  });
}

bool Updates::change_if(const std::function<bool(UpdateState&)>& change) {
  UpdateStatus copy;
  {
    const auto state = state_.lock();
    // When `change` returns false, nothing is rolled back or announced, so it must return false
    // only if it left the state as it was.
    if (!change(*state)) return false;
    ++state->status.revision;
    copy = state->status;
  }
  // Called without the lock, so a listener may call back into this object. Two threads can
  // therefore announce out of order, say revision 8 before 7; the higher revision is the later
  // state.
  announce_(copy);
  return true;
}

// The test and the switch to checking happen under one lock, so of two callers at the same moment
// only one gets true.
bool Updates::begin_update_check(bool force, std::chrono::steady_clock::time_point now) {
  const auto state = state_.lock();
  auto& status = state->status;
  const auto interval = check_interval(status.phase, status.channel);
  if (!interval) return false;
  // `force` skips the waiting time but not the phase gate above. With an interval of 60 s, a check
  // after 59 s is refused and one after 60 s passes; the first one has nothing to wait for.
  if (!force && state->last_check &&
      std::chrono::duration_cast<std::chrono::seconds>(now - *state->last_check) < *interval) {
    return false;
  }
  state->found.reset();
  // Set at the start of the check, so a check that fails counts towards the waiting time too.
  state->last_check = now;
  status.phase = UpdatePhase::checking;
  // `total` is cleared apart from these three because it is an optional of another type and can't
  // join the chain.
  status.version = status.notes = status.error = std::nullopt;
  status.downloaded = 0;
  status.total = std::nullopt;
  ++status.revision;
  return true;
}

// The empty change is deliberate: it still raises the revision and announces the present state.
void Updates::publish_update_status() {
  change([](UpdateState&) {});
}

void Updates::mark_update_current() {
  change([](UpdateState& state) { state.status.phase = UpdatePhase::current; });
}

// Unlike `mark_update_current`, this forgets the last check, so the next one need not wait or be
// forced.
void Updates::reset_update_state() {
  change([](UpdateState& state) {
    state.status.phase = UpdatePhase::current;
    state.last_check.reset();
  });
}

// Version and notes are copied before `update` is moved into `found`; the other order would read a
// moved-from object.
void Updates::mark_update_available(FoundUpdate update) {
  change([&](UpdateState& state) {
    state.status.phase = UpdatePhase::available;
    state.status.version = update.version;
    state.status.notes = update.notes;
    state.found = std::move(update);
  });
}

void Updates::set_update_release_info(std::optional<std::string> notes, std::string version) {
  change([&](UpdateState& state) {
    state.status.phase = UpdatePhase::downloading;
    state.status.version = std::move(version);
    state.status.notes = std::move(notes);
  });
}

void Updates::report_download_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  change([&](UpdateState& state) {
    state.status.downloaded = downloaded;
    state.status.total = total;
  });
}

// A failed save still ends in the ready phase, because the package in memory can be installed; the
// error then only carries the notice. The sizes are read before the move. Version and notes stay
// as the status already has them.
void Updates::mark_update_ready(DownloadedUpdate update, std::optional<std::string> save_failure) {
  change([&](UpdateState& state) {
    state.status.phase = UpdatePhase::ready;
    state.status.downloaded = update.bytes.size();
    state.status.total = update.bytes.size();
    state.status.error =
        save_failure ? std::optional(fmt::format("Couldn't save the update for next startup: {}. You can still restart "
                                                 "to update now.",
                                                 *save_failure))
                     : std::nullopt;
    state.package_saved = !save_failure;
    state.package = std::move(update);
  });
}

// Takes version and notes from the package itself, which `mark_update_ready` does not do.
void Updates::mark_saved_update_ready(DownloadedUpdate update) {
  change([&](UpdateState& state) {
    state.status.phase = UpdatePhase::ready;
    state.status.version = update.update.version;
    state.status.notes = update.update.notes;
    state.status.downloaded = update.bytes.size();
    state.status.total = update.bytes.size();
    state.package_saved = true;
    state.package = std::move(update);
  });
}

// Drops the package and puts the failure into a sentence, whereas `fail_update_download` keeps the
// package and shows the failure as given.
void Updates::fail_update_check(std::string_view failure) {
  change([&](UpdateState& state) {
    state.status.phase = UpdatePhase::error;
    state.status.error = fmt::format("Couldn't check or download the launcher update: {}", failure);
    state.package.reset();
  });
}

void Updates::fail_update_download(std::string_view failure) {
  change([&](UpdateState& state) {
    state.status.phase = UpdatePhase::error;
    state.status.error = std::string(failure);
  });
}

// Acts only on an offer from the development channel, and clears both the found release and the
// package so that neither can be used afterwards. The early return leaves the state alone, but
// `change` still announces it.
void Updates::revoke_development_update() {
  change([](UpdateState& state) {
    auto& status = state.status;
    const bool offered = status.phase == UpdatePhase::available || status.phase == UpdatePhase::ready;
    if (!offered || status.channel != Channel::development) return;
    status.phase = UpdatePhase::error;
    status.error = "Development access is not available for the selected Minecraft account.";
    status.version = status.notes = std::nullopt;
    state.found.reset();
    state.package.reset();
  });
}

// The lock lasts until the copy is made, so the fields belong together.
UpdateStatus Updates::update_status_snapshot() const { return state_.lock()->status; }

void Updates::set_update_channel(Channel channel) { state_.lock()->status.channel = channel; }

}  // namespace velmor::updates
