/*
 * Binds the commands that report on running and recent games and stop them. Most of them ask the
 * process host. recent_plays instead joins the collected plays with the instances to add world
 * icons, and answers through a codec of its own.
 */
#include <algorithm>

#include "commands/families.h"
#include "commands/frame.h"
#include "game/process_host.h"
#include "launcher/instances.h"
#include "launcher/play.h"

namespace velmor {
namespace {

struct RecentPlayView {
  RecentPlay play;
  std::optional<std::string> icon;
};

}  // namespace

// Writes the play's members and the icon into one flat object, not a nested play. It stands
// outside the unnamed namespace because a specialization must be declared in a namespace that
// encloses its template.
template <>
struct json::Codec<RecentPlayView> {
  static void write(Writer& out, const RecentPlayView& view) {
    out.begin_object();
    write_members(out, fields<RecentPlay>, &view.play);
    out.key("icon");
    json::write(out, view.icon);
    out.end_object();
  }
};

namespace {

Result<std::vector<RecentPlayView>> recent_plays(Launcher& launcher) {
  const auto instances = list_instances(launcher);
  const auto plays = TRY(collect_recent_plays(launcher));
  std::vector<RecentPlayView> views;
  for (const auto& play : plays) {
    const auto instance = std::ranges::find(instances, play.instance_id, &Instance::id);
    // Checking for the end keeps the iterator from being dereferenced when the instance is gone.
    // Such a play is still listed, without an icon, as is one that is not singleplayer.
    const bool is_world = play.kind == RecentPlay::Singleplayer && instance != instances.end();
    views.push_back({play, is_world ? read_world_icon(*instance, play.target) : std::nullopt});
  }
  return views;
}

RunStatus status(Launcher& launcher, Uuid id) { return launcher.process_host->instance_run_status(id); }

Result<> stop(Launcher& launcher, Uuid id) { return launcher.process_host->stop_game_process(id); }

std::map<Uuid, std::uint64_t> last_played(Launcher& launcher) {
  return launcher.process_host->read_last_played_times();
}

}  // namespace

void add_launch_commands(Commands& commands) {
  commands.add({.name = "status"}, keys("id"), status);
  commands.add({.name = "stop", .activity = "stopping Minecraft"}, keys("id"), stop);
  commands.add({.name = "recent_plays"}, recent_plays);
  // Runs on the main thread, so reading these times must not block.
  commands.add({.name = "instance_last_played", .on_main_thread = true}, last_played);
}

}  // namespace velmor
