/*
 * Keeps the total play time and the last played time of each instance in memory and in
 * playtime.json. Closed sessions are in the records, while an open one is only a running stopwatch
 * whose time is added on reading, on saving and at its end. Callers load once before the first
 * session, or a save would write totals that lack the earlier ones.
 */
#include "game/play_time.h"

#include "files/json_file.h"

namespace velmor {

using Records = PlayTimeJournal::Records;

template <>
constexpr auto json::fields<Records> = json::record("PlayTime",  //
                                                    json::field<&Records::schema>("schema"),
                                                    json::field<&Records::totals>("totals"),
                                                    json::field<&Records::last_played>("last_played").defaulted());

Result<> PlayTimeJournal::load() {
  auto records =
      TRY(read_state_file<Records>(path_, "Could not read playtime.json; the original file has been preserved"));
  state_.lock()->records = std::move(records);
  return {};
}

void PlayTimeJournal::save() {
  const std::scoped_lock turn(saving_);
  // Open sessions are added to a copy. With 59 s recorded and a session at 30 s the file gets 89 s
  // while memory keeps 59 s, so the next save does not count those 30 s again.
  auto state = state_.copy();
  for (const auto& [id, session] : state.sessions) add_session(state.records, id, session);
  if (const auto saved = write_json_file(path_, state.records); !saved) {
    report("Could not save play time: {}", saved.error());
  }
}

void PlayTimeJournal::begin_session(Uuid id) {
  const auto state = state_.lock();
  // Adds next to nothing to the total, but creates both entries, so the instance counts as played
  // from its start.
  add_session(state->records, id, state->sessions[id]);
}

void PlayTimeJournal::end_session(Uuid id) {
  const auto state = state_.lock();
  // Extracting removes the session in the same step, so a second call for the same id adds
  // nothing.
  if (const auto session = state->sessions.extract(id)) add_session(state->records, id, session.mapped());
}

std::optional<Milliseconds> PlayTimeJournal::play_time(Uuid id) const {
  const auto state = state_.lock();
  const auto& [schema, totals, last_played] = state->records;
  if (!totals.contains(id) && !last_played.contains(id)) return std::nullopt;
  const Milliseconds recorded(totals.contains(id) ? totals.at(id) : 0);
  return state->sessions.contains(id) ? recorded + state->sessions.at(id).elapsed() : recorded;
}

void PlayTimeJournal::add_session(Records& records, Uuid id, const Stopwatch& session) {
  records.totals[id] += session.elapsed().count();
  records.last_played[id] = unix_milliseconds();
}

}  // namespace velmor
