// Keeps a managed file that was changed, or a mod for another game version, from reaching the game. It runs before
// every launch, so an unchanged file costs one inspection and is not opened.
#pragma once

#include "content/store/downloads.h"
#include "instances/instance.h"

namespace velmor {

/// A file that the player deleted or disabled is no failure. A mod that links to a lost store object is fetched again,
/// which `net.status` announces.
Result<> verify_instance_content_for_launch(const Instance& instance, VerificationCache& verification,
                                            const NetClient& net, ContentDownloads& downloads);

}  // namespace velmor
