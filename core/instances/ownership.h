// The marker by which an instance owns its directory. The launcher fills, changes and deletes only a directory that
// carries it, so that a wrong path can never cost a player somebody else's files.
#pragma once

#include "base/path.h"
#include "base/uuid.h"
#include "files/atomic_write.h"

namespace velmor {

inline constexpr std::string_view owner_marker_name = ".velmor-instance";
/// In a new instance's folder, holding its id, until just before its record is stored. It proves nothing, as the
/// library that a start reads may not be the one that was saved (a player may have moved the file aside), and launchers
/// before this one took it away only after the record was saved: a folder no record names is kept whether it carries
/// the mark or not. The mark only says how such a folder is told of, as what an interrupted creation or install likely
/// left, at the start and in the storage report; a start takes it away from a folder that a record names.
inline constexpr std::string_view unstored_marker_name = ".velmor-pack-unstored";

/// Unflushed only in a folder that is flushed as a whole before anything relies on it.
Result<> write_owner_marker(const Path& directory, Uuid id, Durability durability = Durability::flushed);
/// Fails when there is no marker to read.
Result<bool> is_owned_by(const Path& directory, Uuid id);
/// Fails unless the directory carries this instance's marker, saying so when the directory itself has gone.
Result<> require_ownership(const Path& directory, Uuid id);

/// Whether the folder carries the mark of unstored instance `id`, as a plain file.
Result<bool> is_marked_unstored(const Path& folder, Uuid id);
/// Takes away the mark of an unstored instance, if the directory has one, and flushes the directory.
Result<> clear_unstored_marker(const Path& directory);

/// Accepts a directory that is this instance's already, and marks an empty one.
Result<> adopt_instance_directory(const Path& directory, Uuid id);
/// Whether the directory exists. One that is no longer the instance's is a failure.
Result<bool> check_instance_directory(const Path& directory, Uuid id);

}  // namespace velmor
