// Small documents that every launch reads again, kept on disk so that a launch with nothing new needs no network.
#pragma once

#include "net/net_client.h"

namespace velmor {

enum class Freshness { stored, fresh };

/// A stored copy is used only when it is intact and the client carries a verification run that is not refreshing.
Result<std::string> fetch_cached_metadata(const NetClient& client, const Path& cache_folder, const std::string& url,
                                          Freshness freshness = Freshness::stored);

}  // namespace velmor
