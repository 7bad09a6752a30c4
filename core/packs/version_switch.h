// Moving a pack-linked instance to another version of its pack. The new version is complete in a staging folder
// beside the instance directory; the two are exchanged through a backup folder and a receipt, so that whatever
// point a crash or a full disk stops the switch at, the next start finds the instance wholly old or wholly new.
//
// The token decides: it is written into the new directory, flushed with it, before the receipt exists. A directory
// that carries the receipt's token is the new version; any other is the old one.
#pragma once

#include "base/guarded.h"
#include "instances/library.h"
#include "packs/staging.h"

namespace velmor {

struct Swap {
  Uuid token;
  Instance profile;
};
VELMOR_JSON_CODEC(Swap);

/// The refusal of a switch while a game or a download works in the instance.
inline constexpr std::string_view pack_switch_busy =
    "Stop the instance and finish its downloads before changing pack versions";

Result<Path> pack_backup_path(const Swap& swap);
Result<Path> pack_swap_receipt_path(const Instance& instance, const Path& data_directory);

/// Gives the record as stored. The caller holds the gate and the installation lock.
Result<Instance> update_linked_modpack(Guarded<InstanceLibrary>& library, const Path& data_directory,
                                       StagedPack staged);

enum class SwapRecovery {
  /// No receipt, or the old directory and record are back.
  none_or_restored,
  committed,
  /// Not even the folder that holds the directory and its backup can be found, as when their drive is not mounted:
  /// nothing is touched, so that a later start can still decide.
  unreachable,
};

/// For one instance at start, before the library is shared.
Result<SwapRecovery> recover_pack_update(InstanceLibrary& library, const Instance& instance);

}  // namespace velmor
