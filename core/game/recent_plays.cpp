/*
 * Turns the notes that games write into one saved history. A listing loads the history file on
 * first use, drops the plays of instances that are not in the given list, merges in the joins from
 * notes whose fingerprint has changed, then sorts, cuts and saves the result if it differs from
 * what memory holds. That copy in memory is the basis for the next call.
 */
#include "game/recent_plays.h"

#include <algorithm>

#include "files/json_file.h"

namespace velmor {
namespace {

constexpr std::size_t max_plays = 64;
constexpr std::size_t max_name_characters = 160;
constexpr std::uint64_t max_note_bytes = 256 << 10;

struct History {
  std::uint32_t schema = 1;
  std::vector<RecentPlay> plays;
};

/// As the game writes it.
struct Join {
  std::string type;
  std::string id;
  std::string name;
  std::string time;
};

}  // namespace

template <>
constexpr auto json::fields<History> = json::record("History",  //
                                                    json::field<&History::schema>("schema"),
                                                    json::field<&History::plays>("plays"));

template <>
constexpr auto json::fields<Join> = json::record("Join",  //
                                                 json::field<&Join::type>("type").defaulted(),
                                                 json::field<&Join::id>("id").defaulted(),
                                                 json::field<&Join::name>("name").defaulted_on_null(),
                                                 json::field<&Join::time>("lastPlayedTime").defaulted());

namespace {

/// None for a place that the launcher cannot start the game into, such as a realm.
std::optional<RecentPlay> play_of(const Instance& instance, const Join& join) {
  const auto kind = join.type == "singleplayer" ? RecentPlay::Singleplayer : RecentPlay::Multiplayer;
  // Parsed here and written out anew below, since merge and comes_first compare times as text,
  // which needs one format.
  const auto time = from_rfc3339(join.time);
  // Every type but "singleplayer" was taken as Multiplayer above, so comparing with the kind's own
  // word is what turns the others away: "realms" is not "multiplayer".
  if (join.type != json::word_of(kind) || !time || !is_valid_quick_play_target(kind, join.id)) return std::nullopt;

  const auto name = first_characters(trim(join.name), max_name_characters);
  return RecentPlay{
      .kind = kind,
      .id = Uuid::random(),
      .instance_id = instance.id,
      .game_version = instance.game_version,
      .target = join.id,
      .name = name.empty() ? join.id : std::string(name),
      .last_played = to_rfc3339(*time),
  };
}

/// A place that is known already keeps its id, which the page may be holding.
void merge(std::vector<RecentPlay>& plays, RecentPlay play) {
  const auto known = std::ranges::find_if(plays, [&](const RecentPlay& other) {
    return other.instance_id == play.instance_id && other.kind == play.kind && other.target == play.target;
  });
  // A note that is read again after a restart brings the same time and changes nothing; only a
  // later join replaces the entry.
  if (known == plays.end()) {
    plays.push_back(std::move(play));
  } else if (play.last_played > known->last_played) {
    play.id = known->id;
    *known = std::move(play);
  }
}

// The id breaks ties, so that equal times do not swap places between calls and cause a needless
// save.
bool comes_first(const RecentPlay& a, const RecentPlay& b) {
  return a.last_played != b.last_played ? a.last_played > b.last_played : a.id < b.id;
}

}  // namespace

Result<std::vector<RecentPlay>> RecentPlays::list_recent_plays(const std::vector<Instance>& instances) {
  if (!plays_) TRY(load());

  auto plays = *plays_;
  // What is dropped here also goes from the file, so the caller has to pass all instances and not
  // a selection.
  std::erase_if(plays, [&](const RecentPlay& play) {
    return std::ranges::find(instances, play.instance_id, &Instance::id) == instances.end();
  });
  for (const auto& instance : instances) {
    // A note that cannot be read is missing or half written; the next call looks again.
    for (auto& play : read_new_joins(instance).value_or(std::vector<RecentPlay>())) merge(plays, std::move(play));
  }
  std::ranges::sort(plays, comes_first);
  if (plays.size() > max_plays) plays.resize(max_plays);

  if (plays != *plays_) {
    plays_ = plays;
    const auto saved = write_json_file(path_, History{.plays = plays});
    if (!saved) report("Could not save recent plays: {}", saved.error());
  }
  return plays;
}

Result<> RecentPlays::load() {
  auto history = TRY(read_state_file<History>(path_, "Recent play history is invalid; original file preserved"));
  plays_ = std::move(history.plays);
  return {};
}

Result<std::vector<RecentPlay>> RecentPlays::read_new_joins(const Instance& instance) {
  const auto path = TRY(quick_play_log_path(instance));
  // Taken before the read: if the game writes in between, the older fingerprint is the one kept,
  // and the next call reads again.
  const auto fingerprint = TRY(fingerprint_file(path));
  std::vector<RecentPlay> plays;
  if (seen_[path] == fingerprint) return plays;

  const auto text = TRY(os::read_file(path, max_note_bytes));
  const auto joins = TRY(json::read<std::vector<Join>>(text));
  // Set only once the note has been parsed, so that a half-written one is tried again.
  seen_[path] = fingerprint;
  for (const auto& join : joins) {
    if (auto play = play_of(instance, join)) plays.push_back(std::move(*play));
  }
  return plays;
}

}  // namespace velmor
