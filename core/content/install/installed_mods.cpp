/*
 * Turns the mods of an instance into releases in two steps. The first takes the mods that the
 * manifest records and checks that each is unchanged. The second receives that list, hashes the
 * jars that it does not cover, and asks the identify callback about those and the enabled
 * CurseForge jars in one call.
 */
#include "content/install/installed_mods.h"

#include "base/encoding.h"
#include "base/text.h"
#include "content/inventory/hash_cache.h"
#include "content/scan.h"
#include "content/store/objects.h"
#include "files/managed_path.h"
#include "net/verification.h"

namespace velmor {

Result<std::vector<ManagedMod>> read_managed_mods(const Instance& instance, const Path& data_directory,
                                                  VerificationCache& verification) {
  auto manifest = TRY(read_content_manifest(instance));
  std::vector<ManagedMod> mods;
  for (auto& entry : manifest) {
    const auto name = recorded_file_name(entry, ContentKind::mod);
    if (!name || !entry.version) continue;
    if (name->contains('/')) return fail("Invalid managed mod filename");
    const auto path = TRY(join_artifact_path(instance.directory, entry.path));
    // A recorded mod that is no longer there under its name is passed over, not reported.
    if (!TRY(os::find_entry(path))) continue;

    TRY(verify_shared_mod_link(data_directory, path));
    // A SHA-512 is 64 bytes, so 128 hex digits; a malformed record is treated like a modified
    // file.
    if (!is_hex(entry.sha512, 128) || !TRY(verification.verify_file_checksum(path, entry.sha512))) {
      return fail("{} was modified; remove and reinstall it", in_quotes(*name));
    }
    mods.push_back({std::move(*entry.version), std::string(*name), entry.sha512});
  }
  return mods;
}

Result<std::vector<Version>> scan_installed_mods(const Instance& instance, const Path& data_directory,
                                                 const std::vector<ManagedMod>& managed,
                                                 const VerificationCache& verification, ContentHashCache& hash_cache,
                                                 const IdentifyHashes& identify) {
  auto unmanaged = TRY(scan_instance_content(instance, ContentKind::mod, data_directory, DisabledFiles::skipped)).files;
  std::vector<Version> releases;
  std::vector<std::string> hashes;
  for (const auto& mod : managed) {
    // Erased whatever its catalogue, so what remains is the jars that the manifest does not
    // account for.
    unmanaged.erase(mod.filename);
    if (is_curseforge_id(mod.release.id)) {
      // A disabled mod is no part of the game, so it must neither satisfy nor block a dependency.
      if (mod.filename.ends_with(".jar")) hashes.push_back(mod.sha512);
    } else {
      releases.push_back(mod.release);
    }
  }
  for (const auto& [name, identity] : unmanaged) {
    const auto path = instance.directory / folder_name(ContentKind::mod) / name;
    // A digest that verification already holds saves reading the file again.
    auto sha512 = verification.cached_sha512(path);
    if (!sha512) sha512 = TRY(hash_cache.hash_content_file(path));
    hashes.push_back(std::move(*sha512));
  }

  auto identified = TRY(identify(hashes));
  // A digest without a release adds nothing, so an unknown jar is absent from the result.
  for (auto& [sha512, release] : identified) releases.push_back(std::move(release));
  return releases;
}

}  // namespace velmor
