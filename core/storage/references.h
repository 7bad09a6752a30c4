// Which shared objects are still in use, and which may go. An object is in use while another directory entry shares
// its file, a link met in the walk points at it, or a bookkeeping file names it: an instance's content manifest or pack
// file list, or a removal receipt that can still be undone. Only an object at its proper place under a well-formed name
// can be unused, so that nothing the store did not put there is ever deleted.
#pragma once

#include <unordered_map>
#include <unordered_set>

#include "storage/records.h"

namespace velmor {

/// Two entries with equal identities are hard links of one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  static FileIdentity of(const os::FileInfo& info) { return {info.device, info.inode}; }
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const {
    return std::hash<std::uint64_t>()(identity.inode * 0x9e3779b97f4a7c15u ^ identity.device);
  }
};

struct StoreObject {
  Path path;
  std::uint64_t size = 0;
  std::uint32_t links = 0;
};

using StoreObjects = std::unordered_map<FileIdentity, StoreObject, FileIdentityHash>;
using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;
/// Object names in lower case.
using ReferencedObjects = std::unordered_set<std::string>;

/// Whether the walk must read this file for the objects it names; decided by its name and its folder's.
bool is_bookkeeping_file(const Path& folder, std::string_view name);
/// Adds the names that a bookkeeping file holds. A file that cannot be read fails the whole walk, so that nothing is
/// cleaned while it is unknown what it keeps.
Result<> collect_referenced_objects(const Path& folder, std::string_view name, ReferencedObjects& referenced);
void collect_pack_file_digests(ReferencedObjects& referenced, const std::map<std::string, std::string>& pack_files);

/// The storage walk waits for none of these: a pack install that is pending may still link any object, so while one
/// is, nothing is offered, marked or deleted.
Result<bool> is_pack_install_pending(const Path& data_directory);

/// Whether the report may offer and mark objects at all: not while a pack install is pending, nor while a folder that
/// could not be read may hold what keeps one in use.
bool is_cleanup_offered(const Report& report);

struct UnusedObject {
  Path path;
  std::uint64_t size = 0;
};

/// In the order of their paths. `store` is as a walk that follows no link found it.
Result<std::vector<UnusedObject>> select_unused_objects(const Path& data_directory, const StoreObjects& store,
                                                        const IdentitySet& linked, const ReferencedObjects& referenced,
                                                        const StopCheck* stop);

/// Keeps one marker for each candidate, whose time is when it was first seen unused, and removes those of objects that
/// are no candidates any more. With `expiring`, gives the candidates unused for longer than its days.
struct MarkerScan {
  std::optional<std::uint32_t> expiring;
  const StopCheck* stop = nullptr;
};

Result<std::vector<std::pair<std::string, CleanupKind>>> scan_unused_storage(const Path& data_directory,
                                                                             const Report& report,
                                                                             const MarkerScan& scan);

/// Gives the size of what it removed.
Result<std::uint64_t> delete_shared_object(const Path& data_directory, std::string_view name);
/// Stops at the first failure; what was deleted before it stays deleted.
Result<CleanupOutcome> delete_unused_objects(const Path& data_directory, const std::vector<std::string>& names,
                                             const StopCheck* stop);

}  // namespace velmor
