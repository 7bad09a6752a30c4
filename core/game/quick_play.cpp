/*
 * Checks the world or server that a Quick Play start names, and finds the files that belong to it.
 * A world name passes the text check, then the path resolution below "saves", then the test for
 * its level.dat; reading an icon goes through the same steps first.
 */
#include "game/quick_play.h"

#include "files/managed_path.h"
#include "game/icon.h"
#include "os/file.h"

namespace velmor {

bool is_valid_quick_play_target(RecentPlay::Kind kind, std::string_view target) {
  constexpr std::size_t max_target_bytes = 255;
  if (target.empty() || target.size() > max_target_bytes || contains_control_character(target)) return false;
  // It must pass neither for an option nor for a placeholder, which would be filled with the access token.
  if (target.starts_with('-') || target.contains("${")) return false;
  // Folder names of worlds may contain spaces, server addresses may not. For a world, "." , ".."
  // and a slash are refused because they would name something other than a folder directly in
  // "saves".
  if (kind == RecentPlay::Multiplayer) return !contains_white_space(target);
  return target != "." && target != ".." && !target.contains('/');
}

Result<Path> check_quick_play_world(const Instance& instance, std::string_view world) {
  if (!is_valid_quick_play_target(RecentPlay::Singleplayer, world)) return fail("Invalid Quick Play world folder");
  const auto folder = TRY(resolve_managed_path(instance.directory / "saves", world));
  const auto level = os::link_info(folder / "level.dat");
  if (!level || !level->is_file()) return fail("This world no longer exists");
  return folder;
}

std::optional<std::string> read_world_icon(const Instance& instance, std::string_view world) {
  const auto read = [&]() -> Result<std::string> {
    const auto folder = TRY(check_quick_play_world(instance, world));
    const auto path = TRY(resolve_managed_path(folder, "icon.png"));
    // One byte above the limit tells an icon that is too large from one that just fits.
    return os::read_file(path, max_icon_bytes + 1);
  };
  return icon_data_url(read().value_or(""));
}

Result<Path> quick_play_log_path(const Instance& instance) {
  return resolve_managed_path(instance.directory, fmt::format("quickPlay/velmor/{}.json", instance.game_version));
}

}  // namespace velmor
