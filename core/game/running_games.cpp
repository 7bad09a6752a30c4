#include "game/running_games.h"

#include <algorithm>

#include "files/json_file.h"

namespace velmor {

template <>
constexpr auto json::fields<os::ProcessIdentity> = json::record(
    "RunningGame",  //
    json::field<&os::ProcessIdentity::id>("pid"), json::field<&os::ProcessIdentity::start_time>("startTime"),
    json::field<&os::ProcessIdentity::boot>("bootId"));

namespace {

constexpr std::string_view suffix = ".json";

/// The instance whose file this is; none for another name.
std::optional<Uuid> instance_of(std::string_view name) {
  if (!name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  const auto id = Uuid::parse(name);
  if (!id || id->text() != name) return std::nullopt;
  return *id;
}

}  // namespace

RunningGames::RunningGames(const Path& data_directory) : folder_(data_directory / "running-games") {}

void RunningGames::tidy() const {
  if (!os::is_directory(folder_)) return;
  const auto left = remove_abandoned_temporaries(folder_, Temporaries::own);
  if (!left) return report("Could not look at the games that ran before: {}", left.error());
  for (const auto& entry : *left) {
    if (const auto id = instance_of(entry.name)) is_recorded_game_running(*id);
  }
}

Result<> RunningGames::record(Uuid id, const os::ProcessIdentity& game) const {
  // Not flushed: a power cut ends the game as well, and the next boot matches no record.
  return write_json_file(file_of(id), game, json::Style::compact, Durability::unflushed);
}

void RunningGames::forget(Uuid id) const {
  if (const auto removed = os::remove_file(file_of(id)); !removed && !removed.error().is_not_found()) {
    report("Could not forget the game of {}: {}", id, removed.error());
  }
}

bool RunningGames::is_running(Uuid id) const { return is_recorded_game_running(id); }

bool RunningGames::is_any_running(const std::vector<Uuid>& ids) const {
  if (ids.empty()) return false;
  const auto entries = os::list_directory(folder_);
  if (!entries) return false;
  return std::ranges::any_of(*entries, [&](const os::DirectoryEntry& entry) {
    const auto id = instance_of(entry.name);
    return id && std::ranges::find(ids, *id) != ids.end() && is_recorded_game_running(*id);
  });
}

Path RunningGames::file_of(Uuid id) const { return folder_ / fmt::format("{}{}", id, suffix); }

bool RunningGames::is_recorded_game_running(Uuid id) const {
  const auto text = read_managed_file(file_of(id));
  // A file that could not be read now may hold a game that still runs: it is looked at again next time.
  if (!text) report("Could not read the record of a game of {}: {}", id, text.error());
  if (!text || !*text) return false;
  const auto game = json::read<os::ProcessIdentity>(**text);
  if (game && os::is_running(*game)) return true;
  if (!game) report("Dropping the damaged record of a game of {}: {}", id, game.error());
  forget(id);
  return false;
}

}  // namespace velmor
