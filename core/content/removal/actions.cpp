#include "content/removal/actions.h"

#include "content/inventory/entries.h"
#include "content/pack_base.h"
#include "content/removal/batch.h"
#include "content/store/objects.h"
#include "instances/library.h"

namespace velmor {
namespace {

Result<Path> destination_for(const Path& file, std::string_view action) {
  const std::string enabled(without_suffix(file.native(), disabled_suffix));
  if (action == "enable") return Path(enabled);
  if (action == "disable") return Path(enabled + std::string(disabled_suffix));
  if (action != "remove") return fail("Unknown mod action");
  const auto batch = TRY(RemovalBatch::begin(file.parent_path()));
  return batch.place_for(file);
}

}  // namespace

Result<> change_content_file(const Instance& instance, ContentKind kind, std::string_view filename,
                             std::string_view action, const Path& data_directory) {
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

  const auto destination = TRY(destination_for(file, action));
  if (destination == file) return {};
  auto moved = os::rename_without_replacing(file, destination);
  if (!moved && moved.error().is(std::errc::file_exists)) return fail("Destination mod exists");
  return std::move(moved).context("Could not {} {}", action, file);
}

Result<> set_content_managed_flag(const Instance& instance, ContentKind kind, std::string_view filename, bool managed,
                                  const Path& data_directory) {
  auto listed = TRY(list_content_entries(instance, kind, data_directory));
  if (!listed.find(filename)) return fail("Content not found");
  TRY(ensure_not_pack_supplied(instance, kind, filename));

  const auto path = content_manifest_path(kind, filename);
  if (!find_manifest_entry(listed.manifest, path)) return fail("This content is not managed");
  for (auto& record : listed.manifest) {
    if (record.path != path) continue;
    record.dependency = managed;
    record.kept = !managed;
  }
  return write_content_manifest(instance, listed.manifest);
}

}  // namespace velmor
