// The launcher's operations on the content that an instance already holds. Reading takes no gate, so it goes on during
// an install; a folder is listed under the library lock, so that no listing sees half of a removal.
#pragma once

#include "content/details/listing.h"
#include "content/inventory/inventory.h"
#include "content/removal/removal.h"
#include "launcher/launcher.h"

namespace velmor {

Result<std::uint64_t> count_instance_content(Launcher& launcher, Uuid id);
Result<std::vector<ContentEntry>> list_instance_content(Launcher& launcher, Uuid id, ContentKind kind);
Result<ContentListing> list_instance_content_details(Launcher& launcher, Uuid id, ContentKind kind,
                                                     std::optional<bool> bundled);
Result<ContentIcons> content_file_icons(Launcher& launcher, Uuid id, ContentKind kind, const FileNames& filenames);
Result<std::vector<ContentEntry>> identify_content_files(Launcher& launcher, Uuid id, ContentKind kind,
                                                         const std::optional<FileNames>& filenames);
Result<ContentMembership> collect_content_membership(Launcher& launcher, Uuid id, ContentKind kind);
/// Changes whenever the membership may have.
Result<std::string> content_membership_stamp(Launcher& launcher, Uuid id, ContentKind kind);

/// A removal's batch, for "remove".
Result<std::optional<RemovalResult>> change_content(Launcher& launcher, Uuid id, ContentKind kind,
                                                    const std::string& filename, const std::string& action);
Result<> set_content_managed(Launcher& launcher, Uuid id, ContentKind kind, const std::string& filename, bool managed);
Result<RemovalResult> remove_content(Launcher& launcher, Uuid id, ContentKind kind, const RemovalRequest& request);
Result<FileNames> undo_content_removal(Launcher& launcher, Uuid id, ContentKind kind, Uuid batch);
/// Moves the files of a held batch to the trash.
Result<> discard_held_content_removal(Launcher& launcher, Uuid id, ContentKind kind, Uuid batch);
/// Finishes the batch now when no other work on instances runs, or else in the background once none does; answers at
/// once either way. A running game is no obstacle, as it never sees the removed files.
Result<> complete_mod_removal(Launcher& launcher, Uuid id, Uuid batch);

KnownDigests known_digests(Launcher& launcher);

}  // namespace velmor
