// What was read from content archives, kept across restarts so that a listing opens only the files that changed.
// Nothing here fails: a file that cannot be read has no details, and a save that fails is made up for by the next.
// Lock order: the save lock, then the entries.
#pragma once

#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/guarded.h"
#include "base/wake_signal.h"
#include "base/workers.h"
#include "content/details/archive_details.h"
#include "files/fingerprint.h"
#include "instances/instance.h"

namespace velmor {

/// For many archives at once.
inline constexpr Workers archive_readers{4, OnFailure::keep_going};

struct ModDetails {
  /// Of the file as it was read.
  Fingerprint fingerprint;
  ArchiveDetails metadata;
};

/// Its members may be called from many threads.
class ModDetailsCache {
 public:
  explicit ModDetailsCache(Path data_directory) : data_directory_(std::move(data_directory)) {}
  /// Saves what still waits.
  ~ModDetailsCache();
  ModDetailsCache(const ModDetailsCache&) = delete;
  ModDetailsCache& operator=(const ModDetailsCache&) = delete;

  /// None for anything but a regular file, and for one that changed while it was read.
  std::optional<ModDetails> read_mod_details(const Path& path);
  /// Only what is cached for this state of the file; does not touch it.
  std::optional<ModDetails> find(const std::string& canonical, const Fingerprint& fingerprint);
  std::optional<ModDetails> find(const Path& canonical, const Fingerprint& fingerprint) {
    return find(canonical.native(), fingerprint);
  }

  // These read ahead after content was added, so that the next listing is fast.

  /// The caller saves when its work is done.
  void read_verified_mod_details(const Path& path);
  /// Every mod of the instance; saves.
  void read_instance_mod_details(const Instance& instance);

  void save();
  /// Saves on a thread of its own a moment later, so that no listing waits for the file: listings that follow each
  /// other closely, as the page's do after each change, are saved once.
  void save_soon();

 private:
  struct State {
    /// By canonical path.
    std::unordered_map<std::string, ModDetails> entries;
    bool dirty = false;
  };

  Locked<State> loaded_state();

  const Path data_directory_;
  std::once_flag loading_;
  Guarded<State> state_;
  std::mutex saving_;
  WakeSignal changed_;
  std::once_flag starting_saver_;
  /// Last, so that it ends first.
  std::jthread saver_;
};

}  // namespace velmor
