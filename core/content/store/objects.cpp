/*
 * Files content under the SHA-512 of its bytes, and finds, repairs and places what is stored. An
 * import hashes the source, derives the object's path from that digest, copies into a temporary
 * file beside it, hashes the copy and then publishes it. A second folder of small text entries
 * leads from a SHA-1 to an object's name, and a lookup through it rereads the object before
 * trusting the entry. Digests are checked as hex before they become part of a path.
 */
#include "content/store/objects.h"

#include <mutex>

#include "base/encoding.h"
#include "files/fingerprint.h"
#include "files/managed_path.h"

namespace velmor {
namespace {

// The size is compared first, so a file of the wrong length is turned down without being read
// through.
Result<bool> has_size_and_sha1(const Path& path, std::uint64_t size, std::string_view sha1) {
  const auto info = TRY(os::file_info(path));
  if (info.size != size) return false;
  const auto actual = TRY(hash_file(path, Algorithm::sha1));
  return equals_ignoring_ascii_case(actual, sha1);
}

Result<> repair_object(TemporaryFile& file, const Path& object) {
  // Without the lock a second repairer could replace the good object, just after an instance has linked to it.
  static std::mutex repairing;
  const std::lock_guard lock(repairing);
  // Of several callers that found the same damaged object, the first to get the lock replaces it.
  // The others see an intact object here and leave their own temporary files unpublished.
  if (TRY(is_intact_object(object))) return {};
  return file.publish_as(object).context("Repairing {}", object);
}

}  // namespace

// The check for 128 hex digits also keeps separators and dots out of the path. The name is put in
// lower case because is_intact_object compares it byte for byte with a fresh digest.
Result<Path> path_for_sha512(const Path& folder, std::string_view sha512) {
  if (!is_hex(sha512, 128)) return fail("Invalid SHA-512 checksum");
  const auto name = to_ascii_lower(sha512);
  return resolve_managed_path(folder, name.substr(0, 2) + "/" + name);
}

Result<Path> sha512_object_path(const Path& data_directory, std::string_view sha512) {
  return path_for_sha512(data_directory / store_objects_folder, sha512);
}

Result<std::string> shared_object_name(const Path& object) {
  auto name = object.filename().string();
  if (!is_hex(name, 128)) return fail("Invalid shared object name");
  return name;
}

Result<std::string> hash_file_sha512(const Path& path) { return hash_file(path, Algorithm::sha512); }

// A missing object answers false, while an object that cannot be read is a failure.
Result<bool> is_intact_object(const Path& object) {
  if (!os::is_file(object)) return false;
  const auto digest = TRY(hash_file_sha512(object));
  return digest == object.filename().native();
}

Result<Path> sha1_index_path(const Path& data_directory, std::string_view sha1) {
  if (!is_hex(sha1, 40)) return fail("Invalid SHA-1 checksum");
  return resolve_managed_path(data_directory / sha1_index_folder, to_ascii_lower(sha1));
}

// A malformed SHA-1 is still a failure here, and so is an error while the object is being hashed.
Result<std::optional<Path>> find_object_by_sha1(const Path& data_directory, std::string_view sha1, std::uint64_t size) {
  const auto entry = TRY(sha1_index_path(data_directory, sha1));
  const auto name = os::read_file(entry).value_or("");
  // Text that is not a digest gives a failed path, which the next line turns into none. Trimming
  // lets an entry that ends in a newline still match.
  const auto object = sha512_object_path(data_directory, trim(name));
  if (!object || !os::is_file(*object)) return std::nullopt;
  // The entry may name a whole object that holds other bytes, so the SHA-1 has to be proved on the
  // object itself.
  if (!TRY(has_size_and_sha1(*object, size, sha1))) return std::nullopt;
  if (!TRY(is_intact_object(*object))) return std::nullopt;
  return *object;
}

// The entry holds just the object's name, from which find_object_by_sha1 rebuilds the path. It can
// go unflushed, since a lost or damaged entry makes a lookup find nothing and cannot make it
// return wrong bytes.
Result<> index_object_by_sha1(const Path& data_directory, std::string_view sha1, const Path& object) {
  const auto entry = TRY(sha1_index_path(data_directory, sha1));
  return write_file_atomically(entry, object.filename().native(), Durability::unflushed);
}

Result<Path> import_file_into_store(const Path& data_directory, const Path& source) {
  const auto digest = TRY(hash_file_sha512(source));
  const auto object = TRY(sha512_object_path(data_directory, digest));
  // The marker goes before the check for an existing object, so that reusing one also withdraws it
  // from the clean-up.
  TRY(remove_unused_marker(data_directory, digest));
  if (TRY(is_intact_object(object))) return object;

  auto original = TRY(os::File::open(source));
  auto copy = TRY(TemporaryFile::beside(object));
  TRY(copy.append(original));
  // The source is read twice, once for its digest and once for the copy, and may change in
  // between. Hashing the copy ensures that the bytes about to be published are those the object's
  // name stands for.
  const auto copied_digest = TRY(hash_file_sha512(copy.path()));
  if (copied_digest != digest) {
    return fail(CoreError::advising(fmt::format(
        "The picked file {} changed while the launcher copied it. Wait until it is whole, then import it again",
        source)));
  }
  TRY(persist_store_object(copy, object));
  return object;
}

Result<Path> import_selected_curseforge_file(const Path& data_directory, const Path& selected, std::string_view sha1,
                                             std::uint64_t size) {
  // The path is not used here. The call rejects a malformed SHA-1 before the file is hashed or the
  // store is touched.
  TRY(sha1_index_path(data_directory, sha1));
  if (!TRY(has_size_and_sha1(selected, size, sha1))) {
    return fail("Selected file does not match the required CurseForge download");
  }
  const auto object = TRY(import_file_into_store(data_directory, selected));
  // The import reads the selected file again and proves just that the copy matches its own
  // SHA-512. Checking the object before it is indexed keeps the SHA-1 entry from naming a file
  // that changed after the first check.
  if (!TRY(has_size_and_sha1(object, size, sha1))) return fail("Selected file changed during import");
  TRY(index_object_by_sha1(data_directory, sha1, object));
  return object;
}

Result<> persist_store_object(TemporaryFile& file, const Path& object, Durability durability) {
  if (durability == Durability::flushed) {
    // The bytes must reach the disk before the name does, or a crash could leave an object whose
    // content is missing.
    TRY(file.sync());
  } else {
    // The caller's flush of the whole file system then finds the bytes on their way.
    file.file().start_writing_back().ignore();
  }
  TRY(os::create_directories(object.parent_path()));
  // A taken name is the one error that leads on to a repair: another writer may have published the
  // object first, or a damaged one may be there. Other errors are returned with the path added.
  auto published = file.publish_as_new(object);
  if (published || !published.error().is(std::errc::file_exists)) {
    return std::move(published).context("Publishing {}", object);
  }
  TRY(reject_symlinked_path(object));
  return repair_object(file, object);
}

Result<> remove_unused_marker(const Path& data_directory, std::string_view name) {
  const auto marker = TRY(resolve_managed_path(data_directory / unused_markers_folder, name));
  const auto removed = os::remove_file(marker);
  // A marker that was not there counts as removed; other errors are passed on.
  return !removed && removed.error().is_not_found() ? Result<>() : removed;
}

Result<std::string> link_or_copy_file(const Path& object, const Path& destination) {
  if (!destination.has_parent_path()) return fail("Missing link parent");
  TRY(reject_symlinked_path(destination.parent_path()));
  // This looks at the entry itself and not at what it leads to, so a dangling symbolic link also
  // counts as taken.
  if (os::link_info(destination)) return fail("Destination already exists");
  TRY(os::create_directories(destination.parent_path()));
  if (os::create_hard_link(object, destination)) return "hardlink";

  // Any failed hard link ends up here, for example when the destination is on another file system.
  // The copy is published as new, so an entry that appeared since the check above is not replaced.
  auto copy = TRY(copy_beside(object, destination));
  TRY(copy.publish_as_new(destination));
  return "copy";
}

Result<bool> is_players_link(const Path& data_directory, const Path& path) {
  if (!TRY(os::link_info(path)).is_link()) return false;
  const auto target = TRY(os::read_link(path));
  const auto name = target.filename().string();
  // A link that the player made has an ordinary name; one of the store's is named by its digest.
  if (!is_hex(name, 128)) return true;
  // The whole path is compared, since a file outside the store can bear a digest as its name too.
  return target != TRY(sha512_object_path(data_directory, name));
}

Result<> verify_shared_mod_link(const Path& data_directory, const Path& path) {
  if (!path.has_parent_path()) return fail("Missing mod parent");
  TRY(reject_symlinked_path(path.parent_path()));
  // Ordinary files and hard links pass without a look at their content.
  if (!TRY(os::link_info(path)).is_link()) return {};
  if (TRY(is_players_link(data_directory, path))) {
    return fail(CoreError::advising(fmt::format(
        "{} is a link of your own, which the launcher does not manage. Remove the link, or put the file it leads to "
        "in its place, then try again",
        path)));
  }
  // The link is known to name a store object by now, so a missing target means that the object was
  // lost.
  if (!os::is_file(TRY(os::read_link(path)))) return fail("Shared mod content is missing; reinstall this mod");
  return {};
}

}  // namespace velmor
