// What an install brings along. The page asks for a plan up to three times in a row (to show it, to look for manual
// downloads, to install), and each one costs catalogue requests; so a plan is kept for a few minutes, for as long as
// the instance's content stays exactly as it was.
#pragma once

#include <memory>
#include <tuple>

#include "base/guarded.h"
#include "content/install/installed_mods.h"
#include "net/net_client.h"

namespace velmor {

class VerificationStore;

enum class Catalogue { modrinth, curseforge };

/// The release that the player chose.
struct ContentChoice {
  /// A CurseForge file's id may lack its prefix.
  ContentChoice(ContentKind kind, Catalogue catalogue, std::string_view version_id);

  ContentKind kind;
  Catalogue catalogue;
  /// As the release's record spells it.
  std::string version_id;
};

struct PlannedVersion {
  std::string project_id;
  std::string id;
  std::string name;

  static PlannedVersion of(const Version& release) { return {release.project_id, release.id, release.name}; }
};

VELMOR_JSON_CODEC(PlannedVersion);

/// A project's releases that the instance could use, newest first.
Result<std::vector<Version>> list_fitting_versions(const NetClient& net, const Instance& instance, ContentKind kind,
                                                   Catalogue catalogue, std::string_view project);

struct PlanningServices {
  const Path& data_directory;
  const NetClient& net;
  VerificationStore& verification;
  ContentHashCache& hash_cache;
  IdentifyHashes identify;
};

/// Plannings for one instance, kind and catalogue take turns; all others run side by side.
class PlanCaches {
 public:
  /// The chosen release and the ones it requires, without those that are installed.
  Result<std::vector<Version>> plan_content_install(const PlanningServices& services, const Instance& instance,
                                                    const ContentChoice& choice);

 private:
  struct PlanCache;
  using Key = std::tuple<Uuid, ContentKind, Catalogue>;
  using Entry = std::shared_ptr<Guarded<PlanCache>>;

  Entry acquire_plan_cache(const Key& key);

  Guarded<std::map<Key, Entry>> caches_;
};

}  // namespace velmor
