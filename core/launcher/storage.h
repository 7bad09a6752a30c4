// Measuring and cleaning the launcher's storage. This work wants the whole data directory to stand still, so it takes
// the gate's write side; but it is never worth a player's wait, so it takes the gate only when nobody holds it, and a
// launch that announces itself stops it at its next step.
#pragma once

#include <functional>
#include <stop_token>

#include "launcher/launcher.h"
#include "storage/records.h"

namespace velmor {

/// The update restart as the storage work sees it: the generation that its caller was given, and the present one.
struct RestartWatch {
  std::uint64_t generation = 0;
  std::function<std::uint64_t()> current;
  /// Of work that the quitting program would otherwise wait for: it ends at its next step instead.
  std::stop_token quitting;
};

/// For the storage screen; stores the report.
Result<Report> refresh_storage_under_gate(Launcher& launcher, const RestartWatch& restart);
/// Deletes the chosen candidates of a kind that are still candidates.
Result<CleanupOutcome> clean_cached_files(Launcher& launcher, CleanupKind kind, std::vector<std::string> chosen);

/// Moves a folder in "games" that no instance names to the trash, if it is one still.
Result<> trash_storage_leftover(Launcher& launcher, const Path& path);

/// A pass that found the launcher busy did not run, and is no failure.
struct PassSkipped {};
using RetentionPass = std::variant<PassSkipped, CleanupOutcome>;

/// One automatic pass: deletes what stayed unused for longer than the retention that the settings name.
Result<RetentionPass> apply_cache_retention(Launcher& launcher, const RestartWatch& restart);

}  // namespace velmor
