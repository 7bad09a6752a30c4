/*
 * Enables, disables or removes one content file, and switches its record between dependency and
 * kept. `change_content_file` puts the request through its checks, then either renames the file or
 * hands it to the removal code. `set_content_managed_flag` leaves the file alone and rewrites the
 * manifest.
 */
#include "content/removal/actions.h"

#include "base/text.h"
#include "content/inventory/entries.h"
#include "content/pack_base.h"
#include "content/removal/batch.h"
#include "content/store/objects.h"
#include "instances/library.h"

namespace velmor {
namespace {

// Both actions start from the name without the suffix, so disabling "a.jar.disabled" gives the
// same path again, which the caller takes as nothing to do.
Result<Path> destination_for(const Path& file, std::string_view action) {
  const std::string enabled(without_suffix(file.native(), disabled_suffix));
  if (action == "enable") return Path(enabled);
  if (action == "disable") return Path(enabled + std::string(disabled_suffix));
  return fail("Unknown mod action");
}

/// The file alone, whatever requires it: the caller was shown no list to confirm.
Result<RemovalResult> remove_alone(const Instance& instance, ContentKind kind, std::string_view filename,
                                   const Path& data_directory) {
  const auto listed = TRY(list_content_entries(instance, kind, data_directory));
  RemovalRequest request{.filename = std::string(filename)};
  // The dependents found just now are passed on as the expected ones, in place of a list that a
  // player would have confirmed.
  request.expected_dependents = find_dependent_mods(listed.entries, request.filename);
  return remove_instance_content(instance, kind, std::move(request), data_directory);
}

}  // namespace

Result<std::optional<RemovalResult>> change_content_file(const Instance& instance, ContentKind kind,
                                                         std::string_view filename, std::string_view action,
                                                         const Path& data_directory) {
  const auto folder = TRY(ensure_content_directory(instance, kind));
  const auto file = TRY(locate_content_file(folder, filename));
  TRY(ensure_not_pack_supplied(instance, kind, filename));
  // Removed since the page listed it, or a name that no file could have.
  const auto found = os::find_entry(file);
  if (found ? !*found : found.error().is(std::errc::filename_too_long)) return fail("Content not found");
  // A link of the player's can be removed, the link alone, and nothing else.
  const bool own_link = action == "remove" && TRY(is_players_link(data_directory, file));
  if (!own_link) TRY(verify_shared_mod_link(data_directory, file));
  if (is_content_folder(kind, file)) {
    if (action != "remove") return fail("Pack folders can only be removed");
  } else if (!has_content_extension(kind, filename) || (!own_link && !os::is_file(file))) {
    return fail("Content not found");
  }

  if (action == "remove") return TRY(remove_alone(instance, kind, filename, data_directory));
  // An unknown action on a file is refused here, before anything has changed.
  const auto destination = TRY(destination_for(file, action));
  if (destination == file) return std::nullopt;
  // "a.jar" and "a.jar.disabled" can both exist, and a plain rename would destroy one of them.
  auto moved = os::rename_without_replacing(file, destination);
  if (!moved && moved.error().is(std::errc::file_exists)) return fail("Destination mod exists");
  TRY(std::move(moved).context("Could not {} {}", action, file));
  return std::nullopt;
}

Result<> set_content_managed_flag(const Instance& instance, ContentKind kind, std::string_view filename, bool managed,
                                  const Path& data_directory) {
  auto listed = TRY(list_content_entries(instance, kind, data_directory));
  // A record alone is not enough: the file must be in the folder too.
  if (!listed.find(filename)) return fail("Content not found");
  TRY(ensure_not_pack_supplied(instance, kind, filename));

  const auto path = content_manifest_path(kind, filename);
  const auto* record = find_manifest_entry(listed.manifest, path);
  if (!record) return fail("This content is not managed");
  // A record speaks of the bytes it names, not of whatever file has its name.
  if (!TRY(holds_recorded_bytes(data_directory, instance.directory, *record))) {
    return fail("{} was modified; remove and reinstall this mod", in_quotes(path));
  }
  // Changes every record of the path, duplicates included, so it does not matter which one a later
  // reader picks. The two flags are set as opposites: managed gives `dependency` true and `kept`
  // false.
  for (auto& record : listed.manifest) {
    if (record.path != path) continue;
    record.dependency = managed;
    record.kept = !managed;
  }
  return write_content_manifest(instance, listed.manifest);
}

}  // namespace velmor
