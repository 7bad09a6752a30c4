/*
 * Works out which objects of the shared store nothing needs any more, tracks how long they have
 * been unused, and deletes them by name. The walk first gathers lower-case names through
 * collect_referenced_objects; select_unused_objects then sieves the store against those names and
 * the links found. Once the report holds its candidates, scan_unused_storage keeps an empty marker
 * file for each, whose modification time starts the retention clock. The deletions at the end do
 * not ask again whether an object is in use, so their names must come from a current selection.
 */
#include "storage/references.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"
#include "content/removal/batch.h"
#include "content/store/objects.h"
#include "files/json_file.h"
#include "files/managed_path.h"
#include "packs/journal.h"
#include "packs/staging.h"

namespace velmor {
namespace {

/// Of a batch in any state: one whose files are on their way still references what they are.
bool is_removal_receipt(const Path& folder, std::string_view name) {
  // Asked of every file that a refresh meets: the folder's name is compared as text, without making a path of it.
  return folder.filename().native() == removed_folder_name && RemovalBatch::receipt_named(name).has_value();
}

/// Empty when the file went away after it was listed: a running game may delete files of its own.
template <class T>
Result<T> read_bookkeeping(const Path& path) {
  auto text = os::read_file(path);
  if (!text && text.error().is_not_found()) return T();
  return json::read<T>(TRY(std::move(text).context("Could not read {}", path))).context("Could not read {}", path);
}

// Folded because select_unused_objects looks names up in lower case: a digest recorded in upper
// case would otherwise leave its object looking unused.
void add_name(ReferencedObjects& referenced, std::string_view name) { referenced.insert(to_ascii_lower(name)); }

Result<> check(const StopCheck* stop) { return stop ? (*stop)() : Result<>(); }

/// Whether an object is where the store puts the object of its name. Its path alone decides: the walk that found it
/// followed no link, below a store folder that was checked for links before.
bool is_at_its_place(const Path& data_directory, const Path& path, std::string_view name) {
  // A name starting "ab12" belongs in the folder "ab". The expected path is built in lower case,
  // so a file named "AB12..." fails the comparison even in the right folder.
  const auto lower = to_ascii_lower(name);
  const auto place = join_artifact_path(data_directory / store_objects_folder, lower.substr(0, 2) + "/" + lower);
  return place && *place == path;
}

}  // namespace

bool is_bookkeeping_file(const Path& folder, std::string_view name) {
  return name == pack_files_name || name == content_manifest_name || is_removal_receipt(folder, name);
}

Result<> collect_referenced_objects(const Path& folder, std::string_view name, ReferencedObjects& referenced) {
  const auto path = folder / name;
  if (name == pack_files_name) {
    collect_pack_file_digests(referenced, TRY(read_bookkeeping<std::map<std::string, std::string>>(path)));
  } else if (name == content_manifest_name) {
    for (const auto& record : TRY(read_bookkeeping<std::vector<HashRecord>>(path))) add_name(referenced, record.sha512);
  } else if (is_removal_receipt(folder, name)) {
    for (const auto& record : TRY(read_bookkeeping<Undo>(path)).records) add_name(referenced, record.sha512);
  }
  return {};
}

void collect_pack_file_digests(ReferencedObjects& referenced, const std::map<std::string, std::string>& pack_files) {
  for (const auto& [_, sha512] : pack_files) add_name(referenced, sha512);
}

Result<bool> is_pack_install_pending(const Path& data_directory) {
  const auto folder = TRY(resolve_managed_path(data_directory, pack_installs_folder));
  auto entries = os::list_directory(folder);
  if (!entries && entries.error().is_not_found()) return false;
  for (const auto& entry : TRY(std::move(entries).context("Could not read the folder {}", folder))) {
    // Only folders named by a UUID count as installs, and the mere presence of request.json makes
    // one pending; its content is not read.
    if (entry.type != os::FileType::directory || !Uuid::parse(entry.name)) continue;
    const auto request = folder / entry.name / "request.json";
    if (TRY(os::find_entry(request).context("Could not read {}", request))) return true;
  }
  return false;
}

bool is_cleanup_offered(const Report& report) { return !report.cleanup_paused && report.unreadable.empty(); }

Result<std::vector<UnusedObject>> select_unused_objects(const Path& data_directory, const StoreObjects& store,
                                                        const IdentitySet& linked, const ReferencedObjects& referenced,
                                                        const StopCheck* stop) {
  std::vector<UnusedObject> unused;
  for (const auto& [identity, object] : store) {
    TRY(check(stop));
    // A link count above one reveals a hard link even outside the folders walked, while `linked`
    // also covers links that do not raise the count, such as symbolic ones.
    if (object.links != 1 || linked.contains(identity)) continue;
    const auto name = object.path.filename().native();
    // A SHA-512 digest is 512 bits, at four bits a digit 128 digits.
    if (!is_hex(name, 128) || referenced.contains(to_ascii_lower(name))) continue;
    // An object under an upper-case name or in the wrong folder was not put there by the store.
    if (!is_at_its_place(data_directory, object.path, name)) continue;
    unused.push_back({object.path, object.size});
  }
  // The store is a hash map, so its own order is arbitrary.
  std::ranges::sort(unused, {}, &UnusedObject::path);
  return unused;
}

Result<std::vector<std::pair<std::string, CleanupKind>>> scan_unused_storage(const Path& data_directory,
                                                                             const Report& report,
                                                                             const MarkerScan& scan) {
  std::vector<std::pair<std::string, CleanupKind>> expired;
  // Must come before the markers are touched: a report that offers nothing has no candidates, so
  // the last loop would remove their markers and restart their retention.
  if (!is_cleanup_offered(report)) return expired;
  const auto markers = TRY(resolve_managed_path(data_directory, unused_markers_folder));
  TRY(os::create_directories(markers).context("Could not create the folder {}", markers));
  const auto now = WallClock::now();

  std::unordered_set<std::string_view> current;
  for (const auto& [preview, kind] :
       {std::pair{&report.archives, CleanupKind::archives}, {&report.mods, CleanupKind::mods}}) {
    for (const auto& name : preview->candidates) {
      TRY(check(scan.stop));
      current.insert(name);
      const auto marker = markers / name;
      // A new marker has age zero, so it expires in this same scan only when the retention is 0
      // days.
      auto since = now;
      if (const auto info = TRY(os::find_entry(marker).context("Could not read {}", marker))) {
        if (!info->is_file()) return fail("Invalid storage retention marker");
        since = info->modified;
      } else {
        TRY(os::File::create_new(marker).context("Could not save {}", marker));
      }
      if (!scan.expiring) continue;
      const auto days = *scan.expiring;
      const auto unused_for = std::chrono::duration_cast<Seconds>(now - since).count();
      const bool is_future = since > now;
      // With 30 days the limit is 2592000 seconds, and reaching it exactly is enough. The product
      // is taken in 64 bits, as 32 would overflow from 49711 days. A marker dated in the future,
      // as after the clock was set back, expires only at 0 days.
      if (is_future ? days == 0 : unused_for >= std::int64_t(days) * 86400) expired.emplace_back(name, kind);
    }
  }

  // Runs after both kinds have filled `current`, or the markers of one would be dropped. An object
  // that is needed again loses its marker and later starts from zero; files not named like an
  // object are left alone.
  for (const auto& entry : TRY(os::list_directory(markers).context("Could not read the folder {}", markers))) {
    TRY(check(scan.stop));
    const auto marker = markers / entry.name;
    if (is_hex(entry.name, 128) && !current.contains(entry.name)) {
      TRY(os::remove_file(marker).context("Could not remove {}", marker));
    }
  }
  return expired;
}

Result<std::uint64_t> delete_shared_object(const Path& data_directory, std::string_view name) {
  const auto object = TRY(sha512_object_path(data_directory, name));
  TRY(reject_symlinked_path(object));
  const auto size = TRY(os::file_info(object).context("Could not read {}", object)).size;
  // The marker goes first: if removing the object then fails, only its age is lost, whereas a
  // marker left behind could lend its old age to a later object of that name.
  TRY(remove_unused_marker(data_directory, name));
  TRY(os::remove_file(object).context("Could not remove {}", object));
  return size;
}

Result<CleanupOutcome> delete_unused_objects(const Path& data_directory, const std::vector<std::string>& names,
                                             const StopCheck* stop) {
  CleanupOutcome outcome;
  for (const auto& name : names) {
    // A stop or failure returns the error alone, without the count of what is already gone.
    TRY(check(stop));
    outcome.removed_bytes += TRY(delete_shared_object(data_directory, name));
    ++outcome.removed_files;
  }
  return outcome;
}

}  // namespace velmor
