/*
 * Downloads a lost object again from its recorded source. repair_shared_mod_link makes sure that
 * the link names the expected object, reads the record and hands it to restore_object_from_source,
 * which picks the fetch_again for that catalogue. Each fetch compares the catalogue's answer with
 * the record before downloading, and the digest of the result is compared at the end.
 */
#include "content/store/restore.h"

#include <algorithm>

#include "catalog/curseforge/client.h"
#include "catalog/modrinth/client.h"
#include "catalog/portable_path.h"
#include "content/store/objects.h"
#include "files/managed_path.h"

namespace velmor {
namespace {

Result<Path> fetch_again(ContentDownloads& downloads, const NetClient& net, const ModrinthSource& source,
                         std::string_view sha512) {
  const auto release = TRY(ModrinthClient(net).fetch_version(source.version));
  if (release.id != source.version || release.project_id != source.project) {
    return fail("Modrinth returned another release");
  }
  // The file is found by its digest and not by name, since a release can hold several files and
  // the record keeps no name.
  const auto file = std::ranges::find_if(release.files, [&](const Artifact& one) { return one.has_sha512(sha512); });
  if (file == release.files.end()) return fail("The exact mod file is no longer available on Modrinth");
  TRY(check_pack_download_host(file->url));
  return downloads.fetch_verified_object({.urls = {file->url}, .sha512 = std::string(sha512), .size = file->size});
}

// The SHA-512 goes unused because this path identifies the file by project and SHA-1. The caller
// compares the SHA-512 once the object is stored.
Result<Path> fetch_again(ContentDownloads& downloads, const NetClient& net, const CurseForgeSource& source,
                         std::string_view) {
  const auto client = TRY(new_curseforge_client(net));
  const auto file = TRY(client.fetch_curseforge_file(curseforge_id(source.file)));
  const auto sha1 = TRY(curseforge_file_sha1(file));
  if (file.mod_id != source.project || !equals_ignoring_ascii_case(sha1, source.sha1)) {
    return fail("CurseForge returned a different mod file");
  }
  return downloads.store_curseforge_file(client, file);
}

}  // namespace

Result<> restore_object_from_source(ContentDownloads& downloads, const NetClient& net, const ModSource& source,
                                    std::string_view sha512) {
  const auto object =
      TRY(std::visit([&](const auto& from) { return fetch_again(downloads, net, from, sha512); }, source));
  // An object's file name is its SHA-512, so comparing names is enough. For CurseForge this is the
  // first time that the wanted SHA-512 is compared.
  if (!equals_ignoring_ascii_case(object.filename().native(), sha512)) {
    return fail("Restored mod checksum differs from the installed file");
  }
  return {};
}

Result<> repair_shared_mod_link(ContentDownloads& downloads, const NetClient& net, const Path& link,
                                std::string_view sha512) {
  if (!link.has_parent_path()) return fail("Invalid mod directory");
  TRY(reject_symlinked_path(link.parent_path()));
  const auto object = TRY(sha512_object_path(downloads.data_directory(), sha512));
  const auto target = TRY(os::read_link(link));
  // The link must lead to exactly the object for this digest. Otherwise the download would succeed
  // and the link would still not work.
  if (target != object) return fail("Unexpected shared mod link");
  // When the object is there, the repair ends before the record is read or the network is used.
  if (TRY(os::find_entry(object))) return {};

  const auto source = TRY(read_mod_source(downloads.data_directory(), sha512));
  if (!source) return fail("Shared mod content is missing; reinstall this mod");
  net.status(fmt::format("Restoring {}", link.filename()));
  return restore_object_from_source(downloads, net, *source, sha512);
}

}  // namespace velmor
