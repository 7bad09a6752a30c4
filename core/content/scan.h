// A snapshot of one kind of an instance's content, taken without opening a file. Slow work compares the snapshots from
// before and after it, and so learns whether its answer still holds.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "files/fingerprint.h"
#include "instances/content_kind.h"

namespace velmor {

enum class DisabledFiles { skipped, included };

struct ContentScan {
  struct Identity {
    Fingerprint fingerprint;
    std::uint64_t inode;

    bool operator==(const Identity&) const = default;
  };

  Path directory;
  Loader loader;
  std::string game_version;
  std::optional<Identity> manifest;
  /// By file name.
  std::map<std::string, Identity> files;

  bool operator==(const ContentScan&) const = default;
};

Result<ContentScan> scan_instance_content(const Instance& instance, ContentKind kind, const Path& data_directory,
                                          DisabledFiles disabled);

/// A short text that changes with any file of the kind, disabled ones included, and with the manifest.
Result<std::string> fingerprint_instance_content(const Instance& instance, ContentKind kind,
                                                 const Path& data_directory);

}  // namespace velmor
