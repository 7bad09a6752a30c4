/*
 * Registers the commands through which modpacks are previewed, installed, imported, paused and
 * dismissed. The wrappers for preview, Modrinth, CurseForge and import pass their arguments
 * straight on to the launcher. install_pack does more: it sends progress to the caller while it
 * runs, and looks at the outcome before it asks for a cleanup.
 */
#include "launcher/packs.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "os/environment.h"

namespace velmor {
namespace {

Result<PackInstallOutcome> install_pack(Call& call, Request request, std::string channel) {
  // Copies the channel name but holds the call by reference, so it must not be used once
  // install_pack has returned.
  const auto send = [&call, channel](PackProgressEvent event) { call.send(channel, event); };
  auto outcome = run_pack_install(call, request, os::downloads_folder(), send);
  // A paused install still uses every object it fetched.
  if (outcome && std::holds_alternative<Installed>(*outcome)) call.app.nudge_cleanup();
  return outcome;
}

auto preview_pack(Launcher& launcher, std::optional<std::string> version, std::optional<Path> path, bool curseforge) {
  return preview_pack_archive(launcher, std::move(version), std::move(path), curseforge);
}

auto install_modrinth_pack(Launcher& launcher, std::string version, const OptionalFiles& optional) {
  return install_pack_from_modrinth(launcher, std::move(version), optional);
}

auto install_curseforge_pack(Launcher& launcher, std::string version, const OptionalFiles& optional) {
  return install_pack_from_curseforge(launcher, std::move(version), optional);
}

auto import_modrinth_pack(Launcher& launcher, Path path, const OptionalFiles& optional) {
  return install_pack_from_file(launcher, path, optional);
}

}  // namespace

void add_pack_commands(Commands& commands) {
  // Keys match the handler's parameters by position, after the launcher or call, so both lists
  // must change together.
  commands.add({.name = "preview_pack"}, keys("version", "path", "curseforge"), preview_pack);
  commands.add({.name = "install_modrinth_pack", .activity = "installing a modpack", .nudges_cleanup = true},
               keys("version", "optional"),
               install_modrinth_pack);
  commands.add({.name = "import_modrinth_pack", .activity = "importing a modpack", .nudges_cleanup = true},
               keys("path", "optional"),
               import_modrinth_pack);
  commands.add({.name = "install_curseforge_pack", .activity = "installing a modpack"},
               keys("version", "optional"),
               install_curseforge_pack);
  // Leaves out nudges_cleanup because install_pack nudges by itself, and only when the outcome
  // holds Installed; a failed install does not. The "progress" argument arrives as the channel
  // name.
  commands.add({.name = "install_pack", .activity = "installing a modpack"}, keys("request", "progress"), install_pack);
  commands.add({.name = "pending_pack_installs"}, pending_pack_installs);
  commands.add({.name = "dismiss_pack_install", .activity = "removing a pending installation", .nudges_cleanup = true},
               keys("id"),
               dismiss_pack_installation);
  commands.add({.name = "pause_pack_install", .on_main_thread = true}, keys("id"), pause_pack_installation);
}

}  // namespace velmor
