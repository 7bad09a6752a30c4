// The shared store: every content file once, named by its SHA-512, and linked or copied into the instances that use it.
// An object appears only by a rename, after its digest was checked. It can still change later, since a hard link shares
// its bytes with an instance; so whoever reuses an object reads it first, and a damaged one is replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/atomic_write.h"

namespace velmor {

// Relative to the data directory.
inline constexpr std::string_view store_objects_folder = "cache/content/sha512";
inline constexpr std::string_view sha1_index_folder = "cache/content/sha1";
inline constexpr std::string_view unused_markers_folder = "cache/storage/unused";

/// Where `folder` keeps what belongs to a digest, given in either case: "<folder>/ab/ab12…".
Result<Path> path_for_sha512(const Path& folder, std::string_view sha512);
Result<Path> sha512_object_path(const Path& data_directory, std::string_view sha512);
/// The file name of an object, which is its digest.
Result<std::string> shared_object_name(const Path& object);
Result<std::string> hash_file_sha512(const Path& path);
/// Whether the object exists and its bytes match its name.
Result<bool> is_intact_object(const Path& object);

/// The index entry that names the object with this SHA-1.
Result<Path> sha1_index_path(const Path& data_directory, std::string_view sha1);
/// None, and no failure, when the index entry or the object is missing or damaged.
Result<std::optional<Path>> find_object_by_sha1(const Path& data_directory, std::string_view sha1, std::uint64_t size);
/// For a caller that has checked the object's SHA-1.
Result<> index_object_by_sha1(const Path& data_directory, std::string_view sha1, const Path& object);

/// Copies a file into the store unless its bytes are there already, and gives the object.
Result<Path> import_file_into_store(const Path& data_directory, const Path& source);
/// The same for a file that the player downloaded by hand, which must be the wanted one.
Result<Path> import_selected_curseforge_file(const Path& data_directory, const Path& selected, std::string_view sha1,
                                             std::uint64_t size);
/// Publishes a file in the store's folders whose digest the caller has checked against the object's name.
Result<> persist_store_object(TemporaryFile& file, const Path& object, Durability durability = Durability::flushed);

/// Tells the clean-up that the object is wanted again.
Result<> remove_unused_marker(const Path& data_directory, std::string_view name);

/// Never replaces anything. Answers "hardlink" or "copy".
Result<std::string> link_or_copy_file(const Path& object, const Path& destination);
/// Accepts an existing entry of a content folder, unless it is a symbolic link to anything but a store object.
Result<> verify_shared_mod_link(const Path& data_directory, const Path& path);
/// Whether the entry is a link of the player's: one that leads anywhere but to a store object, or nowhere, or round in
/// a loop. The launcher lists it as a file it does not manage, reads nothing through it, and removes only the link.
Result<bool> is_players_link(const Path& data_directory, const Path& path);

}  // namespace velmor
