// Which unused objects may be offered for deletion: only what the launcher can get back. A modpack archive can be
// downloaded again by its pack; a mod can when its source is recorded and its bytes still match its name. Deciding
// means opening archives and hashing files, so each answer is remembered with the object's fingerprint, and an object
// that did not change is not opened again.
#pragma once

#include "storage/references.h"

namespace velmor {

/// Never fails: a damaged or missing file only costs a fresh inspection.
Inspections load_storage_inspections(const Path& data_directory);
Result<> save_storage_inspections(const Path& data_directory, const Inspections& inspections);

/// False for anything that is not a pack archive of either catalogue; fails only when the file cannot be opened.
Result<bool> detect_pack_archive(const Path& path);
/// Between blocks, asks `stop`.
Result<std::string> hash_object_interruptibly(const Path& path, const StopCheck& stop);

/// A refresh remembers what it found and can be stopped; the clean-up of chosen candidates does neither, and works
/// alone.
struct InspectionRun {
  const Inspections* previous = nullptr;
  Inspections* next = nullptr;
  const StopCheck* stop = nullptr;
};

/// Adds each object that may be offered to the preview of its kind.
Result<> inspect_candidates_parallel(const Path& data_directory, const std::vector<UnusedObject>& objects,
                                     Report& report, const InspectionRun& run);

}  // namespace velmor
