#include "launcher/launcher.h"

#include <algorithm>

#include "accounts/account_store.h"
#include "catalog/modrinth/identities.h"
#include "content/details/details_cache.h"
#include "content/index/content_index.h"
#include "content/install/plan.h"
#include "content/inventory/hash_cache.h"
#include "content/removal/finish.h"
#include "content/removal/removal.h"
#include "content/store/downloads.h"
#include "content/updates/journal.h"
#include "files/managed_path.h"
#include "game/process_host.h"
#include "game/recent_plays.h"
#include "game/servers/server_statuses.h"
#include "install/assets.h"
#include "install/java/check_cache.h"
#include "launcher/instances.h"
#include "launcher/locks.h"
#include "launcher/packs.h"
#include "launcher/removal_finisher.h"
#include "net/verification.h"
#include "packs/journal.h"
#include "packs/recovery.h"
#include "social/backend.h"

namespace velmor {
namespace {

void report_temporaries_left(const CoreError& error) {
  report("Could not remove what interrupted writes left: {}", error);
}

/// What else the folder holds. A failure is reported: temporaries are litter, and the next start tries again.
std::vector<os::DirectoryEntry> reported(Result<std::vector<os::DirectoryEntry>> left) {
  if (left) return std::move(*left);
  report_temporaries_left(left.error());
  return {};
}

std::vector<os::DirectoryEntry> remove_reporting(const Result<Path>& folder, Temporaries which) {
  return reported(folder ? remove_abandoned_temporaries(*folder, which) : fail(folder.error()));
}

std::vector<os::DirectoryEntry> remove_staging_reporting(const Result<Path>& folder,
                                                         Temporaries which = Temporaries::own_and_earlier) {
  return reported(folder ? remove_abandoned_staging(*folder, which) : fail(folder.error()));
}

/// A write cut short by a kill or a power loss leaves its temporary file, which no later write reuses. None can be
/// in progress now: the data directory's lock keeps every other launcher out. Only the folders where state files,
/// journals and content copies are written are looked at, and where players put files too, only the name that this
/// launcher gives its temporaries now counts.
void remove_abandoned_state_temporaries(const InstanceLibrary& library) {
  const auto& root = library.root();
  remove_reporting(root, Temporaries::own);
  // Every download and cache write of an earlier run is over, whatever its age.
  if (const auto cache = resolve_managed_path(root, "cache"); !cache) {
    report_temporaries_left(cache.error());
  } else if (auto removed = remove_abandoned_temporaries_below(*cache); !removed) {
    report_temporaries_left(removed.error());
  }
  for (const auto name : {std::string_view("plans"), mod_update_journals_folder, instance_deletions_folder}) {
    remove_reporting(resolve_managed_path(root, name), Temporaries::own_and_earlier);
  }
  // A new instance's folder is made under a temporary name beside the others.
  remove_staging_reporting(resolve_managed_path(root, "games"), Temporaries::own);
  // A Java runtime and a game's natives are unpacked into a temporary folder beside the one they replace.
  for (const auto name : {std::string_view("runtimes"), std::string_view("runtimes/downloads")}) {
    remove_staging_reporting(resolve_managed_path(root, name));
  }
  if (const auto natives = resolve_managed_path(root, "natives"); natives && os::is_directory(*natives)) {
    for (const auto& entry : remove_staging_reporting(*natives)) {
      if (entry.type == os::FileType::directory) remove_staging_reporting(*natives / entry.name);
    }
  }
  const auto journals = resolve_managed_path(root, pack_installs_folder);
  if (journals && os::is_directory(*journals)) {
    for (const auto& entry : os::list_directory(*journals).value_or(std::vector<os::DirectoryEntry>{})) {
      const auto id = Uuid::parse(entry.name);
      if (entry.type == os::FileType::directory && id && id->text() == entry.name) {
        remove_reporting(pack_install_dir(root, *id), Temporaries::own_and_earlier);
      }
    }
  }
}

/// The same in the instance folders, which belong to the player and their mods: only this launcher's own names go, and
/// nothing at all in the folder of a game that still plays there from before this start.
void remove_abandoned_instance_temporaries(Launcher& launcher) {
  const auto instances = list_instances(launcher);
  // One look for all first, as a start with hundreds of instances need not read the record of a game for each.
  const bool some_in_play = is_any_instance_in_play(launcher, instances);
  for (const auto& instance : instances) {
    if (some_in_play && is_instance_in_play(launcher, instance.id)) continue;
    for (const auto& entry : remove_reporting(instance.directory, Temporaries::own)) {
      const auto is_content_folder =
          std::ranges::any_of(content_kinds, [&](ContentKind kind) { return entry.name == folder_name(kind); });
      if (entry.type != os::FileType::directory) continue;
      if (is_content_folder) remove_reporting(instance.directory / entry.name, Temporaries::own);
      // An old version's sounds and music, which the launcher copies in at any depth.
      if (entry.name == legacy_resources_folder) {
        if (auto removed = remove_abandoned_temporaries_below(instance.directory / entry.name, Temporaries::own);
            !removed) {
          report_temporaries_left(removed.error());
        }
      }
    }
  }
}

}  // namespace

Launcher::Launcher(InstanceLibrary opened_library)
    : data_directory(opened_library.root()), library(std::move(opened_library)) {}

Launcher::~Launcher() = default;

Result<std::shared_ptr<Launcher>> open_launcher(const Path& data_directory) {
  auto library = TRY(InstanceLibrary::load(data_directory));
  TRY(recover_pack_installs(library).context("Could not recover interrupted modpack installation"));
  TRY(recover_mod_updates(library));
  recover_interrupted_removals(library);
  finalize_pending_mod_removals(library);
  remove_abandoned_state_temporaries(library);

  auto launcher = std::make_shared<Launcher>(std::move(library));
  const auto& root = launcher->data_directory;
  launcher->verification = std::make_unique<VerificationStore>(root);
  launcher->content_downloads = std::make_unique<ContentDownloads>(root, launcher->net);
  launcher->plan_caches = std::make_unique<PlanCaches>();
  launcher->content_hashes = std::make_unique<ContentHashCache>();
  launcher->mod_details = std::make_unique<ModDetailsCache>(root);
  launcher->content_index = TRY(ContentIndex::open(root));
  launcher->java_checks = std::make_unique<JavaCheckCache>(root);
  launcher->pack_installs = std::make_unique<PackInstallTable>();
  launcher->process_host = TRY(ProcessHost::create(root));
  remove_abandoned_instance_temporaries(*launcher);

  const auto closing = launcher->closing.get_token();
  const auto account_work = launcher->account_work.get_token();
  auto accounts = TRY(AccountStore::load(root, launcher->net.http, launcher->sign_in_attempts, account_work));
  launcher->accounts = std::make_unique<Guarded<AccountStore>>(std::move(accounts));
  launcher->backend = std::make_unique<Backend>(*launcher->accounts, *launcher->process_host, closing);

  launcher->recent_plays = std::make_unique<Guarded<RecentPlays>>(RecentPlays(root));
  launcher->server_statuses = std::make_unique<ServerStatuses>();
  launcher->identities = std::make_unique<IdentityCache>(root);
  launcher->removal_finisher = std::make_unique<RemovalFinisher>(*launcher);
  return launcher;
}

}  // namespace velmor
