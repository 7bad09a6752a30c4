// How the data directory uses the disk, and the clean-up of the shared downloads that nothing uses. One walk over the
// data directory and the instance folders outside it measures everything; it stats each entry once and opens only
// bookkeeping files and the unused objects that changed since they were last inspected.
#pragma once

#include "instances/instance.h"
#include "storage/records.h"

namespace velmor {

/// A fresh report, stored for `load_cached_storage_report`. Keeps the retention markers in step.
Result<Report> refresh_storage_report(const Path& data_directory, const std::vector<Instance>& instances,
                                      const StopCheck& stop);
/// The objects unused for at least `retention_days` that could be fetched again.
Result<std::vector<std::string>> refresh_storage_inspection(const Path& data_directory,
                                                            const std::vector<Instance>& instances,
                                                            std::uint32_t retention_days, const StopCheck& stop);
/// A report for the clean-up of chosen candidates: nothing is stored, marked or stopped.
Result<Report> inspect_storage(const Path& data_directory, const std::vector<Instance>& instances);
/// Deletes those of `chosen` that are still candidates of the kind; the others are left alone without a failure.
Result<CleanupOutcome> remove_cached_objects(const Path& data_directory, const std::vector<Instance>& instances,
                                             CleanupKind kind, std::vector<std::string> chosen);

/// The last stored report, if it was measured for this data directory.
std::optional<Report> load_cached_storage_report(const Path& data_directory);

/// The category of a file by its path relative to the data directory, with "/" between components.
std::string_view classify_storage_path(std::string_view relative);
/// Keeps, in their order and each once, the chosen names that are still candidates.
void retain_current_candidates(std::vector<std::string>& chosen, const std::vector<std::string>& candidates);

}  // namespace velmor
