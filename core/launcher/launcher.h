// The launcher: one per process, and the owner of every long-lived part of the core. Its operations are free functions
// in the headers beside this one, a file for each family; they take the locks and leave the work to the parts.
//
// Lock order: the gate, an instance's turn, the installation lock, the account or the recent-play lock, and last one
// of the tables or the library.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <thread>

#include "base/guarded.h"
#include "instances/guards.h"
#include "instances/library.h"
#include "launcher/gate.h"
#include "net/net_client.h"

namespace velmor {

// Parts are declared here and held by pointer, so that a change to one does not rebuild the users of all.
class AccountStore;
class Backend;
class ProcessHost;
class RecentPlays;
class ServerStatuses;
class ContentDownloads;
class PlanCaches;
class ContentHashCache;
class ContentIndex;
class ModDetailsCache;
class IdentityCache;
class VerificationStore;
class JavaCheckCache;
struct PackInstallTable;
class RemovalFinisher;

struct Launcher : std::enable_shared_from_this<Launcher> {
  explicit Launcher(InstanceLibrary opened_library);
  ~Launcher();

  /// Canonical; every managed path is built from it.
  const Path data_directory;
  /// Declared first, so that the data directory stays locked until every other part is gone.
  Guarded<InstanceLibrary> library;

  /// Shared by all work on instances; exclusive for finishing removals and for work on the storage as a whole, which
  /// never hold other work back to get it.
  LauncherGate gate;
  /// Held for the short checked sections of changes and installs, and for the whole of a launch preparation.
  std::mutex installation;
  GuardRegistry guards;
  /// How many launches wait for the gate. Storage work gives way to them.
  std::atomic<std::uint64_t> launch_announcements = 0;

  const NetClient net;
  std::unique_ptr<VerificationStore> verification;
  std::unique_ptr<IdentityCache> identities;
  std::unique_ptr<ContentDownloads> content_downloads;
  std::unique_ptr<PlanCaches> plan_caches;
  std::unique_ptr<ContentHashCache> content_hashes;
  std::unique_ptr<ModDetailsCache> mod_details;
  std::unique_ptr<ContentIndex> content_index;
  std::unique_ptr<JavaCheckCache> java_checks;
  /// The pack installs that run, each with its pause token.
  std::unique_ptr<PackInstallTable> pack_installs;

  /// Stopped on the way out.
  std::stop_source closing;
  /// Stopped by its timer a little later: a refresh that is cut short may have spent its token and not saved the next.
  std::stop_source account_work;
  std::jthread account_work_timer;
  std::atomic<std::uint64_t> sign_in_attempts = 0;
  std::unique_ptr<Guarded<AccountStore>> accounts;
  std::unique_ptr<Backend> backend;

  std::unique_ptr<ProcessHost> process_host;
  std::unique_ptr<Guarded<RecentPlays>> recent_plays;
  std::unique_ptr<ServerStatuses> server_statuses;
  /// Of the latest launch, and of the one before, whose last look may still be saving what it found; only one game runs
  /// at a time. They use the parts above, so they must end before them.
  struct RecentPlayMonitors {
    std::jthread previous;
    std::jthread latest;
  };
  Guarded<RecentPlayMonitors> recent_play_monitors;
  /// The finishes of removals that wait for the gate. It uses the parts above, so it must end before them.
  std::unique_ptr<RemovalFinisher> removal_finisher;
};

/// Locks the data directory, finishes or undoes what an earlier run left half done, and loads the state.
Result<std::shared_ptr<Launcher>> open_launcher(const Path& data_directory);

}  // namespace velmor
