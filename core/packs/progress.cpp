/*
 * Tracks one pack install and tells a sink about it in events that are limited in rate and carry a
 * smoothed download speed. Workers report bytes and finished files by name; these change a state
 * behind one lock, from which the shown byte count is recomputed and an event published while the
 * lock is still held. A separate atomic token decides between pausing and saving, so whichever is
 * asked for first shuts out the other. Each transfer starts with `begin_transfer`, which clears
 * the counts and speed samples of the one before.
 */
#include "packs/progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmor {

using json::field;

template <>
inline constexpr auto json::words<PackPhase> =
    std::array{"resolving", "archive", "files", "overrides", "finalizing", "saving"};

template <>
constexpr auto json::fields<Checkpoint> = json::record("Checkpoint",  //
                                                       field<&Checkpoint::bytes>("bytes"),
                                                       field<&Checkpoint::total>("total"));
VELMOR_JSON_RECORD(Checkpoint);

template <>
constexpr auto json::fields<PackProgressEvent> =
    json::record("PackProgressEvent",  //
                 field<&PackProgressEvent::stage>("stage"), field<&PackProgressEvent::phase>("phase"),
                 field<&PackProgressEvent::overrides_total>("overrides_total"),
                 field<&PackProgressEvent::overrides_completed>("overrides_completed"),
                 field<&PackProgressEvent::waiting_for_files>("waiting_for_files"),
                 field<&PackProgressEvent::manual_files>("manual_files").never_written(),
                 field<&PackProgressEvent::completed>("completed"), field<&PackProgressEvent::total>("total"),
                 field<&PackProgressEvent::bytes>("bytes"), field<&PackProgressEvent::total_bytes>("total_bytes"),
                 field<&PackProgressEvent::verified_bytes>("verified_bytes"),
                 field<&PackProgressEvent::bytes_per_second>("bytes_per_second"),
                 field<&PackProgressEvent::resume_checkpoint>("resume_checkpoint").omitted_when_absent());

// `manual_files` is left out when empty, which a field table cannot say; it follows `waiting_for_files` on the wire.
void json::Codec<PackProgressEvent>::read(Reader& in, PackProgressEvent& value) {
  read_record(in, fields<PackProgressEvent>, &value);
}
void json::Codec<PackProgressEvent>::write(Writer& out, const PackProgressEvent& value) {
  out.begin_object();
  const auto& all = fields<PackProgressEvent>.fields;
  for (const auto& one : all) {
    // The list is slipped in just before the "completed" key, so its place on the wire depends on
    // that key's name and position in the table.
    if (one.key == "completed" && !value.manual_files.empty()) {
      out.key("manual_files");
      json::write(out, value.manual_files);
    }
    if (one.is_omitted && one.is_omitted(&value)) continue;
    out.key(one.key);
    one.write(out, &value);
  }
  out.end_object();
}

namespace {

constexpr auto publish_interval = 200ms;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Comparing with the room left above `a` avoids the wrap that testing `a + b` itself would
  // suffer.
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

double seconds_of(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

CancelToken new_cancel_token() { return std::make_shared<CancelFlag>(); }

bool is_flag_set(const CancelToken& token) { return token->state.load() == CancelState::pause_requested; }

// Succeeds once, and only from the running state: a repeated request, or one made after saving
// began, returns false. The state changes before the stop is requested, so code woken by the stop
// already sees the pause.
bool request_pause(const CancelToken& token) {
  auto expected = CancelState::running;
  if (!token->state.compare_exchange_strong(expected, CancelState::pause_requested)) return false;
  token->stop.request_stop();
  return true;
}

Failure paused() { return fail("Pack installation paused"); }

// Any checkpoint already in the event is dropped first, so a stale one cannot survive.
PackProgressEvent stamp_progress_bytes(PackProgressEvent event, const std::optional<Checkpoint>& checkpoint) {
  event.resume_checkpoint.reset();
  if (!checkpoint) return event;
  switch (event.phase) {
    case PackPhase::resolving:
    case PackPhase::archive: event.resume_checkpoint = checkpoint; break;
    case PackPhase::files:
      // With a checkpoint of 60 out of 100, the event carries it while fewer than 60 bytes are
      // verified and loses it at 60. A different total means that the two counts cannot be
      // compared.
      if (event.total_bytes == checkpoint->total && event.verified_bytes < checkpoint->bytes) {
        event.resume_checkpoint = checkpoint;
      }
      break;
    default: break;
  }
  return event;
}

PackInstallProgress::PackInstallProgress(Uuid id, PackProgressSink sink, CancelToken token)
    : id_(id), sink_(std::move(sink)), token_(std::move(token)) {
  state_.lock()->event.stage = "Resolving pack version";
}

std::shared_ptr<PackInstallProgress> new_pack_progress(Uuid id, PackProgressSink sink) {
  return std::make_shared<PackInstallProgress>(id, std::move(sink), new_cancel_token());
}

// Needs the state lock held by the caller. The sum is rebuilt from verified and partial bytes each
// time, so it can fall when a download restarts.
void PackInstallProgress::recount(State& state) {
  auto bytes = state.event.verified_bytes;
  for (const auto& [name, received] : state.in_progress) bytes = saturating_add(bytes, received);
  state.event.bytes = bytes;
}

void PackInstallProgress::set_stage(PackPhase phase, std::string stage) {
  auto state = state_.lock();
  state->event.phase = phase;
  state->event.stage = std::move(stage);
  publish(*state, true);
}

// Without a file count the transfer is the archive itself; a count of 0 is still a count and
// selects the files phase.
void PackInstallProgress::begin_transfer(std::string stage, std::optional<std::uint64_t> files,
                                         std::uint64_t total_bytes) {
  auto state = state_.lock();
  state->in_progress.clear();
  state->samples.clear();
  state->smoothed.reset();
  state->received = 0;
  auto& event = state->event;
  event.completed = event.bytes = event.verified_bytes = 0;
  event.total = files;
  event.total_bytes = total_bytes;
  event.stage = std::move(stage);
  event.phase = files ? PackPhase::files : PackPhase::archive;
  publish(*state, true);
}

void PackInstallProgress::report_file_bytes(const std::string& name, std::uint64_t received) {
  auto state = state_.lock();
  auto [slot, inserted] = state->in_progress.try_emplace(name, 0);
  // `received` in the state feeds the speed and never falls during a transfer. Reports of 60, 10
  // and 30 for one file bring it to 60, 60 and 80, while the file's slot holds 60, 10 and 30.
  const auto increase = received > slot->second ? received - slot->second : 0;
  slot->second = received;
  state->received = saturating_add(state->received, increase);
  recount(*state);
  publish(*state, false);
}

void PackInstallProgress::finish_file(const std::string& name, std::uint64_t size) {
  auto state = state_.lock();
  auto& event = state->event;
  // The partial count has to go before the final size is added, or the file would be counted
  // twice. A name that was never reported is simply not found.
  state->in_progress.erase(name);
  event.verified_bytes = saturating_add(event.verified_bytes, size);
  recount(*state);
  ++event.completed;
  if (event.phase == PackPhase::overrides) ++event.overrides_completed;
  // The event for the last file is forced, as no later report may come to carry it.
  publish(*state, event.total && event.completed == *event.total);
}

void PackInstallProgress::add_bytes(std::uint64_t count) {
  auto state = state_.lock();
  // The empty name is the one under which the pack archive reports its download. Unlike
  // `finish_file`, this leaves the number of completed files alone.
  state->in_progress.erase("");
  state->event.verified_bytes = saturating_add(state->event.verified_bytes, count);
  recount(*state);
  publish(*state, true);
}

Result<> PackInstallProgress::adjust_total(std::uint64_t announced, std::uint64_t real) {
  if (announced == real) return {};
  auto state = state_.lock();
  auto& total = state->event.total_bytes;
  // Refuses an unknown total, one smaller than the announced size, and a sum that would overflow,
  // and leaves the total unchanged. The subtraction comes first, which the second test keeps from
  // wrapping.
  if (!total || *total < announced || *total - announced > std::numeric_limits<std::uint64_t>::max() - real) {
    return fail("Invalid pack content size");
  }
  *total = *total - announced + real;
  return {};
}

void PackInstallProgress::enter_overrides_stage(std::uint64_t count) {
  // The lock ends with this statement, before `set_stage` takes it again; its forced event then
  // carries both the count and the new phase.
  state_.lock()->event.overrides_total = count;
  set_stage(PackPhase::overrides, "Applying pack overrides");
}

// Merges by id: a known file is replaced in place, a new one is appended, and files not mentioned
// stay. Waiting ends once all known files are verified.
void PackInstallProgress::update_manual_files(std::vector<ManualFile> files) {
  auto state = state_.lock();
  auto& known = state->event.manual_files;
  for (auto& file : files) {
    const auto same = std::ranges::find(known, file.id, &ManualFile::id);
    if (same != known.end()) {
      *same = std::move(file);
    } else {
      known.push_back(std::move(file));
    }
  }
  if (std::ranges::all_of(known, &ManualFile::verified)) state->event.waiting_for_files = false;
  publish(*state, true);
}

void PackInstallProgress::flag_waiting_for_files() {
  auto state = state_.lock();
  // An empty list also passes this test, so there is no waiting without a file to wait for.
  if (std::ranges::all_of(state->event.manual_files, &ManualFile::verified)) return;
  state->event.waiting_for_files = true;
  publish(*state, true);
}

Result<> PackInstallProgress::enter_saving_stage() {
  auto expected = CancelState::running;
  // One atomic step settles the race with `request_pause`: if the pause came first, the install
  // stops here, and otherwise no later pause can succeed.
  if (!token_->state.compare_exchange_strong(expected, CancelState::saving)) return paused();
  set_stage(PackPhase::saving, "Saving instance");
  return {};
}

PackProgressEvent PackInstallProgress::snapshot() const {
  auto event = state_.lock()->event;
  // Partial downloads and speed belong to a running transfer, so only verified bytes are given.
  event.bytes = event.verified_bytes;
  event.bytes_per_second.reset();
  return event;
}

// The caller holds the state lock, also while the sink runs, so a sink must not call back into
// this object. An unforced event inside the interval is dropped, but its changes stay in the state
// for the next one.
void PackInstallProgress::publish(State& state, bool forced) {
  if (!forced && Clock::now() - state.last_publish < publish_interval) return;
  const auto now = Clock::now();
  auto& event = state.event;
  if (event.phase != PackPhase::archive && event.phase != PackPhase::files) {
    event.bytes_per_second.reset();
  } else {
    const auto current = state.received;
    auto& samples = state.samples;
    bool smoothing = false;
    std::optional<Clock::duration> gap;
    bool estimate = true;
    if (samples.empty()) {
      samples.emplace_back(now, current);
    } else {
      gap = now - samples.back().first;
      // Forced events can come in quick bursts; below a second no sample is taken and the last
      // speed is repeated.
      if (*gap < 1s) {
        estimate = false;
      } else {
        // Finds the newest sample that is at least 5 s old. If nothing arrived since then, the
        // transfer has stalled, and the old speed is forgotten rather than shown on.
        const auto idle = std::find_if(
            samples.rbegin(), samples.rend(), [&](const auto& sample) { return now - sample.first >= 5s; });
        if ((idle != samples.rend() && idle->second == current) || *gap > 5s) {
          samples.clear();
          state.smoothed.reset();
        }
        samples.emplace_back(now, current);
        smoothing = true;
      }
    }
    // Samples aged 15, 13 and 4 s lose the first, as the second alone still spans 12 s; the window
    // is then 13 s.
    if (estimate) {
      while (samples.size() >= 2 && now - samples[1].first >= 12s) samples.pop_front();
      const auto [oldest_time, oldest_count] = samples.front();
      const auto window = now - oldest_time;
      if (window >= 2s && current > oldest_count) {
        const double rate = static_cast<double>(current - oldest_count) / seconds_of(window);
        double value = rate;
        if (smoothing && state.smoothed && gap) {
          // The old value's weight halves every 4 s. After a gap of 4 s, a previous 1000 and a new
          // rate of 2000 give 1500.
          const double weight = std::exp2(-seconds_of(*gap) / 4.0);
          const auto previous = static_cast<double>(*state.smoothed);
          value = previous + (1 - weight) * (rate - previous);
        }
        // A slow transfer shows at least 1 instead of 0. The upper bound is tested before the
        // cast, because converting a double beyond the integer's range is undefined.
        const double rounded = std::max(1.0, std::round(value));
        state.smoothed = rounded >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                           : static_cast<std::uint64_t>(rounded);
      }
    }
    event.bytes_per_second = state.smoothed;
  }
  sink_(event);
  // Read again after the sink returns, so the time spent in a slow sink does not use up the
  // interval.
  state.last_publish = Clock::now();
}

}  // namespace velmor
