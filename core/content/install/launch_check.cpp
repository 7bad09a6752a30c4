/*
 * Checks the entries of an instance's manifest in two passes. The first looks at plain files in
 * parallel and only stores each result. The second walks the manifest in order, returns the stored
 * failures and runs the full check on the remaining entries, which may download a lost store
 * object. Both ways end in check_suits, which holds a mod against the instance's game version and
 * loader.
 */
#include "content/install/launch_check.h"

#include "base/text.h"
#include "base/workers.h"
#include "content/manifest.h"
#include "content/store/objects.h"
#include "content/store/restore.h"
#include "files/managed_path.h"
#include "net/verification.h"

namespace velmor {
namespace {

Result<> check_mod_suits(const Instance& instance, std::string_view file_name, Version& release) {
  if (file_name.contains('/')) return fail("Invalid managed mod filename");
  // CurseForge does not say reliably where a file runs.
  if (is_curseforge_id(release.id)) release.environment.clear();
  const auto loader = TRY(modrinth_loader_name(instance.loader));
  return check_version_compatible(release, instance.game_version, loader);
}

struct ContentCheck {
  const Instance& instance;
  VerificationCache& verification;
  const NetClient& net;
  ContentDownloads& downloads;

  /// None unless the entry is a plain file in place, which is checked without changing anything but receipts.
  std::optional<Result<>> check_in_place(SharedFile& entry) const {
    const auto path = join_artifact_path(instance.directory, entry.path);
    // No failure yet: the entry goes to `check`, which meets the same bad path and reports it in
    // the manifest's order.
    if (!path) return std::nullopt;
    const auto info = info_refusing_links(net, *path);
    if (!info || !info->is_file()) return std::nullopt;
    return check_suits(entry, require_match(entry, verification.verify_file_checksum(*path, *info, entry.sha512)));
  }

  Result<> check(SharedFile& entry) const {
    const auto path = TRY(join_artifact_path(instance.directory, entry.path));
    const auto mod_name = recorded_file_name(entry, ContentKind::mod);
    if (const auto info = info_refusing_links(net, path); info && info->is_file()) {
      TRY(require_match(entry, verification.verify_file_checksum(path, *info, entry.sha512)));
    } else {
      // Asks for the entry itself, so a link that leads nowhere still counts as existing.
      const bool exists = TRY(os::find_entry(path)).has_value();
      // If mods/a.jar is absent, mods/a.jar.disabled is tried, so a disabled mod whose store
      // object was lost gets it back too. This must come before the return below.
      if (mod_name) TRY(restore_if_dangling(entry, exists ? path : Path(path).concat(disabled_suffix)));
      if (!exists) return {};
      TRY(verify_shared_mod_link(downloads.data_directory(), path));
      TRY(require_match(entry, verification.verify_file_checksum(path, entry.sha512)));
    }
    return check_suits(entry, {});
  }

  Result<> check_suits(SharedFile& entry, Result<> matched) const {
    // A failed match ends the check here, so a changed file is reported ahead of an unsuitable
    // version.
    TRY(std::move(matched));
    const auto mod_name = recorded_file_name(entry, ContentKind::mod);
    return mod_name && entry.version ? check_mod_suits(instance, *mod_name, *entry.version) : Result<>();
  }

  Result<> restore_if_dangling(const SharedFile& entry, const Path& path) const {
    const auto own = os::link_info(path);
    // link_info describes the link itself and file_info what it leads to; only a link without a
    // target is repaired.
    if (!own || !own->is_link()) return {};
    const auto target = os::file_info(path);
    if (target) return {};
    // Only "not found" shows that the target is gone. Another error, such as denied access, is
    // reported instead of being answered with a download.
    if (!target.error().is_not_found()) return fail(target.error());
    return repair_shared_mod_link(downloads, net, path, entry.sha512).context("Could not restore {}", entry.path);
  }

  static Result<> require_match(const SharedFile& entry, Result<bool> matches) {
    if (!TRY(std::move(matches))) return fail("{} was modified; remove and reinstall this mod", in_quotes(entry.path));
    return {};
  }
};

}  // namespace

Result<> verify_instance_content_for_launch(const Instance& instance, VerificationCache& verification,
                                            const NetClient& net, ContentDownloads& downloads) {
  const ContentCheck content{instance, verification, net, downloads};
  auto manifest = TRY(read_content_manifest(instance));
  // Most entries are files in place, which are looked at side by side. The rest may be repaired, one after another
  // in the manifest's order, and the first entry that fails in that order is the one reported.
  std::vector<std::optional<Result<>>> in_place(manifest.size());
  TRY(fan_out(one_per_core(), manifest.size(), [&](std::size_t index) -> Result<> {
    // Each worker writes only its own slot of a vector sized beforehand, so no lock is needed. The
    // failure is stored, not returned, so that it cannot end the pass early and hide an earlier
    // entry's failure.
    in_place[index] = content.check_in_place(manifest[index]);
    return {};
  }));
  for (std::size_t index = 0; index < manifest.size(); ++index) {
    TRY(in_place[index] ? std::move(*in_place[index]) : content.check(manifest[index]));
  }
  return {};
}

}  // namespace velmor
