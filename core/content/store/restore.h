// Fetching a lost store object again from the very release that it came from. Only the same bytes are accepted.
#pragma once

#include "content/store/downloads.h"
#include "content/store/provenance.h"

namespace velmor {

Result<> restore_object_from_source(ContentDownloads& downloads, const NetClient& net, const ModSource& source,
                                    std::string_view sha512);

/// For a mod that is a symbolic link into the store. The link stays as it is, and works again afterwards.
Result<> repair_shared_mod_link(ContentDownloads& downloads, const NetClient& net, const Path& link,
                                std::string_view sha512);

}  // namespace velmor
