// Installing modpacks: into a new instance, or as another version of a linked one, with a journal, progress, pause
// and resume. The work is in the pack folder; this takes the locks and keeps the table of running installs.
#pragma once

#include <map>
#include <variant>

#include "base/guarded.h"
#include "launcher/launcher.h"
#include "packs/curseforge_pack.h"
#include "packs/journal.h"
#include "packs/pack_index.h"
#include "packs/sources.h"
#include "packs/staging.h"

namespace velmor {

struct PackInstallTable {
  Guarded<std::map<Uuid, CancelToken>> running;
};

struct Installed {
  Instance instance;
};
struct Paused {
  PackProgressEvent event;
};
using PackInstallOutcome = std::variant<Installed, Paused>;
VELMOR_JSON_CODEC(Installed);
VELMOR_JSON_CODEC(Paused);
template <>
inline constexpr auto json::keyed<PackInstallOutcome> = std::array{"installed", "paused"};

/// Records stream to `sink` while the run lasts; a resumed run shows where the last one got to. CurseForge files that
/// only the website hands out are awaited in `downloads`.
Result<PackInstallOutcome> run_pack_install(Launcher& launcher, const Request& request,
                                            const std::optional<Path>& downloads, PackProgressSink sink);

Result<Instance> install_pack_from_file(Launcher& launcher, const Path& archive, const OptionalFiles& selection);
Result<Instance> install_pack_from_curseforge(Launcher& launcher, std::string file, const OptionalFiles& selection);
Result<Instance> install_pack_from_modrinth(Launcher& launcher, std::string version, const OptionalFiles& selection);

Result<PackPreview> preview_pack_archive(Launcher& launcher, std::optional<std::string> version,
                                         std::optional<Path> archive, bool curseforge);

/// True when this call paused a running install that had not begun to save.
bool pause_pack_installation(Launcher& launcher, Uuid id);
Result<> dismiss_pack_installation(Launcher& launcher, Uuid id);
Result<std::vector<PendingPackInstall>> pending_pack_installs(Launcher& launcher);

}  // namespace velmor
