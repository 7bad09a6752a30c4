// The last step of an install or an import: stored files enter a content folder and the manifest, all or none.
// The caller has the instance to itself.
#pragma once

#include "content/install/fetch.h"

namespace velmor {

class VerificationStore;

struct ContentTarget {
  const Instance& instance;
  ContentKind kind;
  const Path& data_directory;
  /// Learns the digests of the placed files, so that the next launch need not read them.
  VerificationStore& verification;
};

/// Gives the number of files created: one that is there already with the same bytes is only recorded.
/// Every release but the selected one counts as a dependency; without a selection, none does.
Result<std::size_t> place_mod_files(const ContentTarget& target, const std::vector<InstallFile>& files,
                                    std::optional<std::string_view> selected_release);

/// Places a file from the player's disk under its own name, and gives its new path.
Result<Path> import_local_content(const ContentTarget& target, const Path& source);

}  // namespace velmor
