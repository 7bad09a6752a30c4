// What a start makes of pack installs that the last process left unfinished: a switch is committed or undone, a new
// instance that was moved into place is stored, staging folders are deleted, and installs that only stopped stay
// pending. An install without a journal can only have left litter in "games", which goes too. Every step can be
// repeated, since a start can be cut short too.
#pragma once

#include "instances/library.h"

namespace velmor {

/// Before the library is shared. Stops at the first failure and leaves the rest as found.
Result<> recover_pack_installs(InstanceLibrary& library);

}  // namespace velmor
