// A probe starts a whole JVM, which would be most of a launch's wait. Its result is kept, across runs too, for as long
// as the runtime's key files stay as they were.
#pragma once

#include "base/guarded.h"
#include "files/fingerprint.h"
#include "game/launch_plan.h"

namespace velmor {

struct CachedJava {
  struct File {
    Path path;
    /// None when there was no regular file.
    std::optional<Fingerprint> fingerprint;
  };

  Java java;
  std::vector<File> files;
};

class JavaCheckCache {
 public:
  /// By canonical executable.
  using Entries = std::map<std::string, CachedJava>;

  explicit JavaCheckCache(const Path& data_directory) : runtimes_(data_directory / "runtimes") {}

  const Path& runtimes_folder() const { return runtimes_; }

  /// With `force`, the runtime is probed whatever is known of it.
  Result<Java> check_java_runtime(const Path& configured, bool force);
  void forget_java_check(const Path& executable);

 private:
  Locked<std::optional<Entries>> load();
  void save_java_checks(const Entries& entries) const;

  Path runtimes_;
  /// Held during a probe, so that a runtime is not probed twice at once.
  Guarded<std::optional<Entries>> entries_;
};

}  // namespace velmor
