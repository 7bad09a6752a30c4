// The places that a game can be started straight into. Their names come from files that the game and its mods write,
// and end up in paths and on a command line, so each is checked before it is used.
#pragma once

#include "instances/instance.h"

namespace velmor {

struct RecentPlay {
  enum Kind { Singleplayer, Multiplayer };

  Kind kind = Singleplayer;
  Uuid id;
  Uuid instance_id;
  std::string game_version;
  /// The world's folder name, or the server's address.
  std::string target;
  std::string name;
  /// RFC 3339 in UTC with milliseconds, so that the order of the texts is that of the times.
  std::string last_played;

  bool operator==(const RecentPlay&) const = default;
};

template <>
inline constexpr auto json::words<RecentPlay::Kind> = std::array{"singleplayer", "multiplayer"};

template <>
inline constexpr auto json::fields<RecentPlay> = json::record("RecentPlay",  //
                                                              json::field<&RecentPlay::kind>("kind"),
                                                              json::field<&RecentPlay::id>("id"),
                                                              json::field<&RecentPlay::instance_id>("instance_id"),
                                                              json::field<&RecentPlay::game_version>("game_version"),
                                                              json::field<&RecentPlay::target>("target"),
                                                              json::field<&RecentPlay::name>("name"),
                                                              json::field<&RecentPlay::last_played>("last_played"));

bool is_valid_quick_play_target(RecentPlay::Kind kind, std::string_view target);

/// The folder of a world that still exists.
Result<Path> check_quick_play_world(const Instance& instance, std::string_view world);

/// The world's picture as a data URL.
std::optional<std::string> read_world_icon(const Instance& instance, std::string_view world);

/// Where the game notes the world or server that was joined last.
Result<Path> quick_play_log_path(const Instance& instance);

}  // namespace velmor
