#include "launcher/launcher.h"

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
#include "game/process_host.h"
#include "game/recent_plays.h"
#include "game/servers/server_statuses.h"
#include "install/java/check_cache.h"
#include "launcher/packs.h"
#include "net/verification.h"
#include "packs/recovery.h"
#include "social/backend.h"

namespace velmor {

Launcher::Launcher(InstanceLibrary opened_library)
    : data_directory(opened_library.root()), library(std::move(opened_library)) {}

Launcher::~Launcher() = default;

Result<std::shared_ptr<Launcher>> open_launcher(const Path& data_directory) {
  auto library = TRY(InstanceLibrary::load(data_directory));
  TRY(recover_pack_installs(library).context("Could not recover interrupted modpack installation"));
  TRY(recover_mod_updates(library));
  recover_interrupted_removals(library);
  finalize_pending_mod_removals(library);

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

  const auto closing = launcher->closing.get_token();
  const auto account_work = launcher->account_work.get_token();
  auto accounts = TRY(AccountStore::load(root, launcher->net.http, launcher->sign_in_attempts, account_work));
  launcher->accounts = std::make_unique<Guarded<AccountStore>>(std::move(accounts));
  launcher->backend = std::make_unique<Backend>(*launcher->accounts, *launcher->process_host, closing);

  launcher->recent_plays = std::make_unique<Guarded<RecentPlays>>(RecentPlays(root));
  launcher->server_statuses = std::make_unique<ServerStatuses>();
  launcher->identities = std::make_unique<IdentityCache>(root);
  return launcher;
}

}  // namespace velmor
