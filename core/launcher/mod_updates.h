// Updating the mods of an instance from their catalogues: the check, the releases of one mod, the preview of a choice
// and its application. The first three only read and take no lock beyond the library's; the application has the
// instance to itself while it swaps files, and downloads before it waits for anyone else.
#pragma once

#include "content/store/manual_downloads.h"
#include "content/updates/check.h"
#include "content/updates/plan.h"
#include "launcher/launcher.h"

namespace velmor {

struct ModUpdatePreview {
  std::vector<PlannedVersion> dependencies;
  std::vector<ManualFile> manual;
};

VELMOR_JSON_CODEC(ModUpdatePreview);

Result<ModUpdateCheck> find_mod_updates(Launcher& launcher, Uuid id);
Result<ModVersions> list_installed_mod_versions(Launcher& launcher, Uuid id, std::string_view filename);
Result<ModUpdatePreview> preview_selected_mod_updates(Launcher& launcher, Uuid id,
                                                      const std::vector<Selection>& selections);
/// `dependencies` are the ids the preview showed, in any order.
Result<> apply_selected_mod_updates(Launcher& launcher, Uuid id, const std::vector<Selection>& selections,
                                    const std::vector<std::string>& dependencies);

/// Every change of an instance's content or files, and its launch, asks this first: while an interrupted update
/// waits for the next start, nothing else may touch what that start will judge.
Result<> require_no_mod_update_journal(Launcher& launcher, Uuid id);

}  // namespace velmor
