/*
 * Registers the commands that list game versions, loader versions and Java runtimes, and those
 * that report system memory and advise on its use. The version lists are fetched through the
 * launcher's network object.
 */
#include "install/versions.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "install/java/discovery.h"
#include "install/loaders/listing.h"
#include "instances/memory.h"
#include "launcher/launcher.h"

namespace velmor {
namespace {

Result<std::vector<LoaderVersion>> loader_versions(Launcher& launcher, std::string game, std::string kind) {
  return list_loader_versions(launcher.net, game, kind);
}

// Reads the system's memory anew for each call; if that fails, its error is returned and no advice
// is computed. The recommendation may be absent.
Result<MemoryAdvice> memory_advice(App&, std::optional<std::uint32_t> recommendation, bool modded) {
  const auto total = TRY(read_system_memory_mb());
  return compute_memory_advice(total, recommendation, modded);
}

}  // namespace

void add_version_commands(Commands& commands) {
  commands.add({.name = "game_versions"}, [](Launcher& launcher) { return list_game_versions(launcher.net); });
  commands.add({.name = "loader_versions"}, keys("game", "kind"), loader_versions);
  commands.add({.name = "java_runtimes"}, [](App&) { return list_java_runtimes(); });
  commands.add({.name = "system_memory"}, [](App&) { return read_system_memory_mb(); });
  commands.add({.name = "memory_advice"}, keys("recommendation", "modded"), memory_advice);
}

}  // namespace velmor
