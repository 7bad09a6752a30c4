// Replacing installed mod files as one transaction that survives a crash or a power cut at any moment. The journal,
// written before the first file moves, names the files on both sides and the digest of the manifest that ends the
// swap. Whoever reads it later, at the end of the update or at the next start, compares that digest with the manifest
// on disk: equal means the update happened and the old files go, anything else means it is undone. Every step of both
// ways looks at what is there, so either may be cut short and repeated.
#pragma once

#include "content/install/fetch.h"
#include "content/updates/plan.h"
#include "instances/library.h"

namespace velmor {

struct FileEntry {
  /// In the mods folder, ".disabled" included.
  std::string name;
  /// SHA-512, lower case.
  std::string hash;
};

struct Journal {
  /// Names the update folder.
  Uuid token;
  /// The files being replaced, in the order of the selections.
  std::vector<FileEntry> current;
  /// Their replacements and new dependencies, in the order of the fetched files.
  std::vector<FileEntry> next;
  /// SHA-512 of the manifest that the swap writes last.
  std::string manifest_hash;
};

VELMOR_JSON_CODEC(FileEntry);
VELMOR_JSON_CODEC(Journal);

inline constexpr std::string_view mod_update_journals_folder = "mod-updates";

Result<Path> mod_update_journal_path(const Path& data_directory, Uuid id);
/// Refuses every change to an instance whose update waits for the next start. Its recovery judges by the manifest,
/// so any other change could have a finished update undone.
Result<> ensure_no_mod_update_journal(const Path& data_directory, Uuid id);

/// Gives the names that the new files have in the mods folder, in the order of `fetched`. The caller has the instance
/// to itself, and `mods` is a scan taken before the files were fetched.
Result<std::vector<std::string>> apply_mod_update_plan(const Path& data_directory, const Instance& instance,
                                                       const std::vector<ScannedMod>& mods,
                                                       const std::vector<Selection>& selections,
                                                       const std::vector<InstallFile>& fetched);

/// At start-up, before the library is shared. The journal of an instance that is gone is dropped.
Result<> recover_mod_updates(const InstanceLibrary& library);

}  // namespace velmor
