// The slow step of an install or an update: bringing the files of planned releases into the store. It touches no
// instance, so it runs without the installation lock.
#pragma once

#include "catalog/version.h"
#include "content/store/downloads.h"
#include "instances/content_kind.h"

namespace velmor {

/// A planned release whose file is in the store.
struct InstallFile {
  /// As the manifest will record it; its chosen file carries a "sha512" in either catalogue.
  Version release;
  std::string filename;
  /// Lower case.
  std::string sha512;
  Path object;
};

/// In the plan's order. The releases may be of both catalogues. After a failure the others are still fetched, so that
/// a second try has less to do.
Result<std::vector<InstallFile>> fetch_install_files(ContentDownloads& downloads, const NetClient& net,
                                                     const std::vector<Version>& plan, ContentKind kind);

/// The records of the CurseForge releases in a plan, in the plan's order.
Result<std::vector<curseforge::File>> fetch_planned_curseforge_files(const CurseForgeClient& client,
                                                                     const std::vector<Version>& plan);

}  // namespace velmor
