/*
 * Matches the files of the mods folder with releases, then works out which of them may change
 * version. The scan runs in two passes: the first reads each file and collects the hashes that
 * need an answer, the second joins the answers of one identify call to the files by hash. The
 * candidates are pointers into the scanned mods, so that vector must outlive them and must not
 * grow or be reordered while they are in use. The blocked mods are then derived from what the
 * candidates leave out.
 */
#include "content/updates/scan.h"

#include <algorithm>
#include <set>

#include "content/inventory/hash_cache.h"
#include "content/pack_base.h"
#include "content/store/objects.h"
#include "net/verification.h"

namespace velmor {
namespace {

// One text for both causes, as blocked_mods sees only that a mod is missing from the candidates
// and not why.
constexpr std::string_view locked_reason =
    "An exact dependency or multiple installed copies prevent changing this version.";
constexpr std::string_view unmatched_reason = "This file could not be matched to a provider.";

/// A file before it is matched with its release.
struct ReadMod {
  std::string filename;
  /// Of its manifest record.
  std::string key;
  // Lower case, since it is the key under which the identify answers are looked up.
  std::string sha512;
  std::optional<Version> recorded;
  bool dependency = false;
  bool kept = false;
};

// Visits the recorded release and also the identity, if there is one. The two can carry different
// project and version ids, and a lock on either one must hold the file.
template <class Visit>
void for_each_version(const ScannedMod& mod, Visit visit) {
  visit(mod.release);
  if (mod.identity) visit(*mod.identity);
}

}  // namespace

Result<ModScan> scan_mods_for_update(const PlanningServices& services, const Instance& instance,
                                     const std::vector<ContentFileEntry>& files) {
  const auto manifest = TRY(read_content_manifest(instance));
  const auto pack_base = TRY(read_pack_base(instance));
  const auto verification = TRY(load_verification_cache(services.verification, Verify::changed_files));

  const auto read_mod = [&](const ContentFileEntry& file) -> Result<ReadMod> {
    TRY(verify_shared_mod_link(services.data_directory, file.path));
    ReadMod mod{.filename = file.name, .key = content_manifest_path(ContentKind::mod, file.name)};
    // Looked up as the manifest spells it: two files that differ only in letter case are two mods.
    if (const auto* entry = find_manifest_entry(manifest, mod.key)) {
      // Two outcomes stop here: TRY passes on a check that could not be made, while an answer of
      // false means that the bytes no longer match the manifest.
      if (!TRY(verification->verify_file_checksum(file.path, entry->sha512))) {
        return fail("{} has changed on disk. Check the file before updating.", file.name);
      }
      // The checksum was just confirmed for this file, so the manifest's value is used and nothing
      // is hashed a second time.
      mod.sha512 = to_ascii_lower(entry->sha512);
      mod.recorded = entry->version;
      mod.dependency = entry->dependency;
      mod.kept = entry->kept;
    } else {
      mod.sha512 = TRY(services.hash_cache.hash_content_file(file.path));
    }
    return mod;
  };

  std::vector<ReadMod> read;
  std::vector<std::string> unknown;
  for (const auto& file : files) {
    if (file.is_folder) continue;
    // A link of the player's is no mod that the launcher manages, so it has no update either.
    if (const auto own = is_players_link(services.data_directory, file.path); own && *own) continue;
    // Not unwrapped with TRY yet: the error must first be tested for a file that vanished, which
    // is skipped. Any other error ends the whole scan two steps below.
    auto mod = read_mod(file);
    // Removed after the folder was listed, as by a removal or the deletion of the instance: it is no longer installed.
    if (!mod && os::has_vanished(mod.error(), file.path)) continue;
    auto known = TRY(std::move(mod));
    read.push_back(std::move(known));
    const auto& recorded = read.back().recorded;
    // A file recorded with a Modrinth release needs no question. One recorded from CurseForge is
    // asked about too, so that its Modrinth identity can reveal a second copy of the same project.
    if (!recorded || is_curseforge_id(recorded->id)) unknown.push_back(read.back().sha512);
  }
  // Saved ahead of the identify call, so that a failure there does not lose the checks already
  // made.
  TRY(verification->save());

  auto identified = TRY(services.identify(unknown));
  ModScan scan;
  for (auto& mod : read) {
    const auto found = identified.find(mod.sha512);
    std::optional<Version> identity;
    // Copied and not moved, because two files with the same bytes find the same entry.
    if (found != identified.end()) identity = found->second;
    if (!mod.recorded && !identity) {
      scan.unmatched.push_back(std::move(mod.filename));
      continue;
    }
    const bool recorded = mod.recorded.has_value();
    // Must come before the initialiser below, which moves the filename away.
    const bool in_pack = is_pack_supplied(pack_base, ContentKind::mod, mod.filename);
    // The recorded release wins. Without one the identity becomes the release and the identity
    // field stays empty; filling both would make collect_update_candidates count the project twice
    // and lock the mod against itself.
    scan.mods.push_back({
        .release = recorded ? std::move(*mod.recorded) : std::move(*identity),
        .identity = recorded ? std::move(identity) : std::nullopt,
        .filename = std::move(mod.filename),
        .sha512 = std::move(mod.sha512),
        .in_pack = in_pack,
        .dependency = mod.dependency,
        .kept = mod.kept,
    });
  }
  return scan;
}

// Two passes are needed, since a mod late in the list can pin or duplicate an earlier one. Pins
// are compared by version id, duplicates by project id.
std::vector<const ScannedMod*> collect_update_candidates(const std::vector<ScannedMod>& mods) {
  std::set<std::string> projects;
  std::set<std::string> duplicated;
  std::set<std::string> pinned;
  for (const auto& mod : mods) {
    for_each_version(mod, [&](const Version& version) {
      // The insert reports false from the second sighting on, so a project seen once never enters
      // `duplicated`.
      if (!projects.insert(version.project_id).second) duplicated.insert(version.project_id);
      for (const auto& dependency : version.dependencies) {
        // A required dependency that names no version leaves its target free to change, and other
        // dependency types never lock anything.
        if (dependency.dependency_type == "required" && dependency.version_id) pinned.insert(*dependency.version_id);
      }
    });
  }

  std::vector<const ScannedMod*> candidates;
  for (const auto& mod : mods) {
    bool locked = mod.in_pack;
    for_each_version(mod, [&](const Version& version) {
      locked = locked || pinned.contains(version.id) || duplicated.contains(version.project_id);
    });
    if (!locked) candidates.push_back(&mod);
  }
  return candidates;
}

std::map<std::string, std::string> blocked_mods(const ModScan& scan, const std::vector<const ScannedMod*>& candidates) {
  std::map<std::string, std::string> blocked;
  for (const auto& mod : scan.mods) {
    // Pack mods are passed over silently, so a caller cannot read a missing entry as "may be
    // updated".
    if (!mod.in_pack && !find_candidate(candidates, mod.filename)) blocked.emplace(mod.filename, locked_reason);
  }
  // Replaces an existing entry, so the unmatched reason wins if a name stood in both lists.
  for (const auto& name : scan.unmatched) blocked.insert_or_assign(name, std::string(unmatched_reason));
  return blocked;
}

// Compares the name as it is on disk, ".disabled" included, and gives null when the mod is locked
// or unknown.
const ScannedMod* find_candidate(const std::vector<const ScannedMod*>& candidates, std::string_view filename) {
  const auto found = std::ranges::find(candidates, filename, &ScannedMod::filename);
  return found == candidates.end() ? nullptr : *found;
}

}  // namespace velmor
