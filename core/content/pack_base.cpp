/*
 * Reads the list of files that came with a modpack and refuses changes to those it names. A
 * missing or damaged list is an error for an instance with a pack, so `ensure_not_pack_supplied`
 * then refuses as well.
 */
#include "content/pack_base.h"

#include "content/manifest.h"
#include "files/managed_path.h"
#include "os/file.h"

namespace velmor {

Result<PackBase> read_pack_base(const Instance& instance) {
  if (!instance.pack) return PackBase();
  const auto path = TRY(resolve_managed_path(instance.directory, pack_base_name));
  const auto text = TRY(os::read_file(path).context("Cannot read the modpack's content list"));
  return json::read<PackBase>(text).context(
      "The modpack's content list {} is damaged. Update or reinstall the modpack to write it again. The original file "
      "has been preserved",
      path);
}

bool is_pack_supplied(const PackBase& base, ContentKind kind, std::string_view file_name) {
  // Lower case comes first, so that ".DISABLED" is stripped too: "Example.JAR.DISABLED" is looked
  // up as "mods/example.jar".
  return !base.empty() && base.contains(content_manifest_path(kind, to_lower(file_name)));
}

Result<> ensure_not_pack_supplied(const Instance& instance, ContentKind kind, std::string_view file_name) {
  const auto base = TRY(read_pack_base(instance));
  if (is_pack_supplied(base, kind, file_name)) return fail("This file is supplied by the modpack");
  return {};
}

}  // namespace velmor
