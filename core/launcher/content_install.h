// Bringing content into an instance, from a catalogue or from a file. Installs into one instance take turns; those into
// different instances download side by side, and take turns only to place their files.
#pragma once

#include "content/install/plan.h"
#include "content/store/manual_downloads.h"
#include "launcher/launcher.h"

namespace velmor {

struct OptionalFiles;

Result<std::vector<Version>> list_content_versions(Launcher& launcher, Uuid id, ContentKind kind, Catalogue catalogue,
                                                   std::string_view project);

/// What the choice would bring along, without itself.
Result<std::vector<PlannedVersion>> preview_content_install(Launcher& launcher, Uuid id, const ContentChoice& choice);

/// Gives the number of files placed. It is refused when the instance holds one of `projects` already.
Result<std::size_t> install_project(Launcher& launcher, Uuid id, const ContentChoice& choice,
                                    const std::vector<std::string>& projects = {});

Result<> import_content_file(Launcher& launcher, Uuid id, ContentKind kind, const Path& source);

/// The files that the player must download by hand before a CurseForge release can be installed.
Result<std::vector<ManualFile>> content_install_requirements(Launcher& launcher, Uuid id, ContentKind kind,
                                                             std::string_view file_id);
/// The same for a CurseForge pack archive on disk, a CurseForge mod install into an instance, or a CurseForge file
/// (mostly a pack), whichever comes first. A pack file that can be downloaded is brought into the store to be read.
Result<std::vector<ManualFile>> curseforge_file_requirements(Launcher& launcher,
                                                             const std::optional<std::string>& file_id,
                                                             std::optional<Uuid> id, const std::optional<Path>& archive,
                                                             const OptionalFiles& selection);
/// Takes such a file into the store.
Result<> import_curseforge_file(Launcher& launcher, std::string_view file_id, const Path& downloaded);

}  // namespace velmor
