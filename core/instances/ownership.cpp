/*
 * Ties a directory to an instance through a marker file that holds the instance's id. Adoption
 * writes the marker into an empty directory, and later checks compare its text with the id before
 * anything is changed or deleted. A second marker, for unstored instances, is read and removed
 * here too, but no ownership check consults it. Most of the branching sorts out why a marker did
 * not match, so that the message fits the cause.
 */
#include "instances/ownership.h"

#include "base/cleanup.h"
#include "files/managed_path.h"
#include "os/file.h"

namespace velmor {

Result<> write_owner_marker(const Path& directory, Uuid id, Durability durability) {
  const auto path = directory / owner_marker_name;
  // The clean-up is set up only after the creation has succeeded, so a failure here removes
  // nothing.
  auto marker = TRY(os::File::create_new(path).context("Could not write {}", path));
  // Half a marker would make the directory nobody's, for good.
  Cleanup take_back([&] { os::remove_file(path).ignore(); });
  TRY(marker.write(id.text()).context("Could not write {}", path));
  if (durability == Durability::flushed) TRY(marker.sync().context("Could not write {}", path));
  take_back.dismiss();
  // The marker's own content is flushed by now. A failure to flush the directory's entry is
  // dropped, and the marker stays.
  if (durability == Durability::flushed) os::sync_directory(directory).ignore();
  return {};
}

namespace {

/// A link where the marker belongs: no file of the launcher's, whatever it leads to. None when the marker is no link.
std::optional<CoreError> linked_marker(const Path& directory) {
  const auto marker = directory / owner_marker_name;
  const auto entry = os::link_info(marker);
  if (!entry || !entry->is_link()) return std::nullopt;
  return CoreError::advising(fmt::format(
      "The instance marker {} is a link, where the launcher keeps a file of its own. Put the marker file itself in its "
      "place, or delete the instance and create it again",
      marker));
}

}  // namespace

Result<bool> is_owned_by(const Path& directory, Uuid id) {
  const auto owner = id.text();
  // One byte more than the id is asked for, so that a file that begins with the id and goes on
  // does not compare equal.
  return TRY(os::read_file(directory / owner_marker_name, owner.size() + 1)) == owner;
}

Result<> require_ownership(const Path& directory, Uuid id) {
  // Kept without TRY, as a failed read is sorted below into a link, an unreadable marker, a
  // missing directory or a missing marker.
  const auto owned = is_owned_by(directory, id);
  if (owned && *owned) return {};
  // Comes before the read error is reported, so that a linked marker gets the advice on how to
  // replace it.
  if (auto linked = linked_marker(directory)) return fail(std::move(*linked));
  if (!owned && !owned.error().is_not_found()) {
    return fail(owned.error().wrapped_in(fmt::format("Could not read the instance marker in {}", directory)));
  }
  // Deleted meanwhile, by another command or by the player, or by a deletion cut short before the library was saved.
  if (!owned && !TRY(os::find_entry(directory))) {
    return fail("The instance directory {} is missing. Restore it, or delete the instance", directory);
  }
  // Left for a marker with another id, or for a directory that exists without a marker.
  return fail("Instance directory ownership changed");
}

Result<bool> is_marked_unstored(const Path& folder, Uuid id) {
  const auto marker = folder / unstored_marker_name;
  const auto info = os::link_info(marker);
  // The order matters: the marker is read only once it is known to be a plain file. A missing one
  // or a link gives false, while a failed read of a plain file is returned as an error.
  return info && info->is_file() && TRY(os::read_file(marker, 64)) == id.text();
}

Result<> clear_unstored_marker(const Path& directory) {
  const auto marker = directory / unstored_marker_name;
  // Nothing to remove counts as success, so a repeated call does no harm.
  if (!TRY(os::find_entry(marker))) return {};
  TRY(os::remove_file(marker).context("Could not remove {}", marker));
  return os::sync_directory(directory).context("Could not save {}", directory);
}

Result<> adopt_instance_directory(const Path& directory, Uuid id) {
  if (os::file_info(directory / owner_marker_name)) {
    const auto owned = TRY(is_owned_by(directory, id).context("Could not read the instance marker in {}", directory));
    if (!owned) return fail("Directory belongs to another instance");
    return {};
  }
  // Asked before the directory is listed, since a link there would otherwise be reported merely as
  // a directory that is not empty.
  if (auto linked = linked_marker(directory)) return fail(std::move(*linked));
  if (!TRY(os::list_directory(directory).context("Could not read the folder {}", directory)).empty()) {
    return fail("Choose an empty directory; existing game files will not be adopted or overwritten");
  }
  return write_owner_marker(directory, id);
}

Result<bool> check_instance_directory(const Path& directory, Uuid id) {
  // Resolved first, so a marker path that is refused fails the call even if the directory is
  // missing.
  const auto marker = TRY(resolve_managed_path(directory, owner_marker_name));
  const auto info = TRY(os::find_entry(directory).context("Could not read the folder {}", directory));
  if (!info) return false;
  if (!info->is_directory()) {
    return fail(CoreError::advising(
        in_the_way(fmt::format("Something other than a folder where the instance folder {} belongs", directory))));
  }
  // A marker that stands as a folder is read too, so that the failure says what is in the way.
  if ((!os::is_file(marker) && !os::is_directory(marker)) ||
      !TRY(is_owned_by(directory, id).context("Could not read the instance marker in {}", directory))) {
    // Reached when the marker is neither a file nor a folder, or when it holds another id. One
    // that could not be read has already returned its own error.
    return fail("Cannot delete {}: instance directory ownership changed", directory);
  }
  return true;
}

}  // namespace velmor
