/*
 * Joins the files of a content folder with the manifest's records and the modpack's list. The join
 * goes by file name without ".disabled", so a mod keeps its provenance when it is switched off.
 * The lookup tables hold views and pointers into the manifest instead of copies, so a listing
 * keeps the manifest alive while it is built. A name taken from a listing can be turned back into
 * a path, also when its bytes are not valid text.
 */
#include "content/inventory/entries.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>

#include "content/pack_base.h"
#include "content/store/objects.h"
#include "files/managed_path.h"
#include "instances/library.h"
#include "instances/ownership.h"

namespace velmor {

template <>
constexpr auto json::fields<ContentEntry> = json::record(
    "ContentEntry",  //
    json::field<&ContentEntry::bundled>("bundled"), json::field<&ContentEntry::dependency>("dependency"),
    json::field<&ContentEntry::kept>("kept"), json::field<&ContentEntry::required_by>("required_by"),
    json::field<&ContentEntry::is_directory>("is_directory"), json::field<&ContentEntry::project_id>("project_id"),
    json::field<&ContentEntry::sha512>("sha512"), json::field<&ContentEntry::filename>("filename"),
    json::field<&ContentEntry::enabled>("enabled"), json::field<&ContentEntry::size>("size"));
VELMOR_JSON_RECORD(ContentEntry);

namespace {

/// Open tables, which allocate once for all their items: a listing fills several with an item for each file.
template <class Value>
using TextMap = boost::unordered_flat_map<std::string_view, Value, std::hash<std::string_view>>;
using TextSet = boost::unordered_flat_set<std::string_view, std::hash<std::string_view>>;

/// By file name, without ".disabled".
template <class Value>
using ByName = TextMap<Value>;

// Borrows from the manifest, which must outlive it.
struct InstalledRelease {
  std::string_view name;
  const Version& release;
};

/// In the manifest's order. A record outlives the removal of its file, and then counts for nothing.
std::vector<InstalledRelease> installed_releases(const ContentManifest& manifest, ContentKind kind,
                                                 const std::vector<InspectedContent>& files) {
  // Disabled files count as present: `a.jar.disabled` enters as `a.jar`, so its release still
  // requires others and can be required.
  TextSet present;
  present.reserve(files.size());
  for (const auto& file : files) {
    if (!file.is_folder) present.insert(without_suffix(file.name, disabled_suffix));
  }
  std::vector<InstalledRelease> releases;
  releases.reserve(manifest.size());
  for (const auto& record : manifest) {
    const auto name = recorded_file_name(record, kind);
    if (name && record.version && present.contains(*name)) releases.push_back({*name, *record.version});
  }
  return releases;
}

// Maps each required file to the files that require it. The first pass indexes the installed
// releases by release id and by project id, the second looks up each requirement there. Two passes
// are needed because a mod may stand before its library in the manifest. The keys are views, but
// the listed names are copies that an entry can own.
ByName<std::vector<std::string>> collect_required_by(const std::vector<InstalledRelease>& installed) {
  // Each name has a number, one for each text, so that a pair of them is looked up as one number: a library that
  // hundreds of mods require is not searched through for each of them.
  struct Named {
    std::string_view name;
    std::uint64_t number;
  };
  ByName<std::uint64_t> number_of;
  TextMap<Named> name_of_release;
  TextMap<Named> name_of_project;
  number_of.reserve(installed.size());
  name_of_release.reserve(installed.size());
  name_of_project.reserve(installed.size());
  for (const auto& [name, release] : installed) {
    // The first sight of a name gives it the next number, and a repeat keeps the old one: `a.jar`,
    // `b.jar`, `a.jar` get 0, 1, 0.
    const Named named{name, number_of.try_emplace(name, number_of.size()).first->second};
    // With a repeated id the later record wins.
    name_of_release.insert_or_assign(release.id, named);
    name_of_project.insert_or_assign(release.project_id, named);
  }

  ByName<std::vector<std::string>> required_by;
  boost::unordered_flat_set<std::uint64_t> pairs;
  for (const auto& [name, release] : installed) {
    const auto number = number_of.at(name);
    for (const auto& dependency : release.dependencies) {
      // A requirement that names a release is met by that release alone: if it is not installed,
      // there is no second try by project.
      const auto& wanted = dependency.version_id ? dependency.version_id : dependency.project_id;
      if (dependency.dependency_type != "required" || !wanted) continue;
      const auto& providers = dependency.version_id ? name_of_release : name_of_project;
      const auto provider = providers.find(*wanted);
      // Skips what is not installed, and a file that would require itself, also through a second
      // record of the same name.
      if (provider == providers.end() || provider->second.number == number) continue;
      // The provider fills the upper 32 bits and the requiring file the lower: 2 and 5 give 2 *
      // 4294967296 + 5 = 8589934597. A number must therefore stay below 2^32. The set keeps a name
      // from being listed twice when one mod requires the same file by release and by project.
      if (pairs.insert(provider->second.number << 32 | number).second) {
        required_by[provider->second.name].emplace_back(name);
      }
    }
  }
  return required_by;
}

// The pointers lead into the manifest, which must neither change nor go away while they are used.
// For a repeated name the later record counts.
ByName<const SharedFile*> records_of_kind(const ContentManifest& manifest, ContentKind kind) {
  ByName<const SharedFile*> records;
  records.reserve(manifest.size());
  for (const auto& record : manifest) {
    if (const auto name = recorded_file_name(record, kind)) records[*name] = &record;
  }
  return records;
}

/// What the entry leads to: a link must lead into the shared store.
Result<os::FileInfo> inspect(const InspectedContent& file, const Path& folder, const Path& data_directory) {
  if (!file.info.is_link()) return file.info;
  const auto path = folder / file.entry_name;
  // The link is verified before anything is read through it; one that fails gives an error instead
  // of the target's details.
  TRY(verify_shared_mod_link(data_directory, path));
  return os::file_info(path);
}

void add_provenance(ContentEntry& entry, const SharedFile& record) {
  entry.dependency = record.dependency;
  entry.kept = record.kept;
  entry.sha512 = record.sha512;
  // A record without a release leaves the project unset, though its digest is still shown.
  if (record.version) entry.project_id = record.version->project_id;
}

}  // namespace

Path ContentEntry::path() const { return folder ? *folder / entry_name : Path(entry_name); }

// Replaces what `text` held, so a caller can use one buffer for many entries.
void ContentEntry::write_path(std::string& text) const {
  text.clear();
  if (folder) {
    // As `path()` joins them: a name has no separator of its own.
    text += folder->native();
    // No separator after an empty folder, which would make the path absolute, and no second one
    // after the root: "/" and "a.jar" give "/a.jar".
    if (!text.empty() && !text.ends_with('/')) text += '/';
  }
  text += entry_name;
}

// Searches from the front, and tells `a.jar` from `a.jar.disabled`. The pointer holds only until
// `entries` changes.
const ContentEntry* ContentEntries::find(std::string_view filename) const {
  const auto found = std::ranges::find(entries, filename, &ContentEntry::filename);
  return found == entries.end() ? nullptr : &*found;
}

Result<std::vector<ContentFileEntry>> list_owned_content(const Instance& instance, ContentKind kind) {
  TRY(require_ownership(instance.directory, instance.id));
  const auto folder = TRY(resolve_managed_path(instance.directory, folder_name(kind)));
  // A missing folder is an empty result, not an error, and is not created.
  if (!TRY(os::find_entry(folder))) return std::vector<ContentFileEntry>();
  return list_content_folder(kind, folder);
}

Result<std::vector<ContentFileEntry>> list_content_files(const Instance& instance, ContentKind kind) {
  const auto folder = TRY(ensure_content_directory(instance, kind));
  return list_content_folder(kind, folder);
}

// The first folder that cannot be listed fails the whole count, so a partial sum is never
// returned.
Result<std::uint64_t> count_content(const Instance& instance) {
  std::uint64_t count = 0;
  for (const auto kind : content_kinds) {
    const auto files = TRY(list_content_files(instance, kind));
    count += files.size();
  }
  return count;
}

Result<SharedContentEntries> list_shared_content_entries(const Instance& instance, ContentKind kind,
                                                         const Path& data_directory, std::optional<bool> bundled) {
  const auto folder = std::make_shared<const Path>(TRY(ensure_content_directory(instance, kind)));
  auto files = TRY(inspect_content_folder(kind, *folder));
  const auto pack_base = TRY(read_pack_base(instance));
  const auto is_wanted = [&](const InspectedContent& file) {
    return !bundled || is_pack_supplied(pack_base, kind, file.name) == *bundled;
  };
  // Without `bundled` every file is wanted, so this ends only an empty folder. The manifest is not
  // read in that case; an empty one stands in, so the pointer is not null.
  if (std::ranges::none_of(files, is_wanted)) return SharedContentEntries{{}, std::make_shared<ContentManifest>()};
  // Sorted by reference, so that no entry moves.
  std::vector<InspectedContent*> sorted;
  sorted.reserve(files.size());
  for (auto& file : files) sorted.push_back(&file);
  // Compares bytes, so `B.jar` comes before `a.jar`. Names that are equal as text keep the
  // folder's order.
  std::ranges::stable_sort(sorted, {}, [](const InspectedContent* file) -> const std::string& { return file->name; });

  // The listing takes the manifest first, because the tables below point into it.
  SharedContentEntries listing{{}, TRY(read_shared_content_manifest(instance))};
  const auto& manifest = *listing.manifest;
  const auto records = records_of_kind(manifest, kind);
  // Must come before the loop, which moves the names out of `files`.
  auto required_by = collect_required_by(installed_releases(manifest, kind, files));

  listing.entries.reserve(files.size());
  for (auto* file : sorted) {
    // Removed by other work since the folder was read.
    auto inspected = inspect(*file, *folder, data_directory);
    // Only a vanished entry is skipped; any other error ends the whole listing.
    if (!inspected && os::has_vanished(inspected.error(), *folder / file->entry_name)) continue;
    const auto info = TRY(std::move(inspected));
    // Both flags are worked out here because the name is moved into the entry below.
    const bool supplied = is_pack_supplied(pack_base, kind, file->name);
    const bool enabled = !file->name.ends_with(disabled_suffix);
    ContentEntry entry{
        .bundled = supplied,
        .is_directory = file->is_folder,
        .filename = std::move(file->name),
        .enabled = enabled,
        .size = info.size,
        .folder = folder,
        .entry_name = std::move(file->entry_name),
        .fingerprint = Fingerprint::of(info),
    };
    // A view into the entry's own name, to be used only before the entry is moved into the
    // listing.
    const auto name = without_suffix(entry.filename, disabled_suffix);
    if (const auto record = records.find(name); record != records.end()) add_provenance(entry, *record->second);
    // Taken out, so that of a file and its disabled twin only the enabled one is required.
    if (const auto names = required_by.find(name); names != required_by.end()) {
      // The sort makes this work: `a.jar` is the beginning of `a.jar.disabled`, so the enabled
      // file comes first and takes the names. A disabled file without a twin gets them itself.
      entry.required_by = std::move(names->second);
      required_by.erase(names);
    }
    listing.entries.push_back(std::move(entry));
  }
  return listing;
}

Result<ContentEntries> list_content_entries(const Instance& instance, ContentKind kind, const Path& data_directory,
                                            std::optional<bool> bundled) {
  auto listed = TRY(list_shared_content_entries(instance, kind, data_directory, bundled));
  // The entries are moved, but the manifest is copied, since the shared one is read-only and may
  // have other users.
  return ContentEntries{std::move(listed.entries), *listed.manifest};
}

Result<Path> locate_content_file(const Path& folder, std::string_view filename) {
  constexpr std::string_view replacement_character = "\uFFFD";
  // Only names with such characters cost a reading of the folder. The comparison uses the shown
  // text, while the path gets the real bytes: a name with the byte 0xFF is shown with U+FFFD and
  // found again that way. A folder that cannot be listed counts as having no match.
  if (filename.find_first_of(":\\") != filename.npos || filename.contains(replacement_character)) {
    for (const auto& entry : os::list_directory(folder).value_or(std::vector<os::DirectoryEntry>())) {
      if (to_valid_utf8(entry.name) == filename) return folder / entry.name;
    }
  }
  // Reached when no entry matched. A separator could lead out of the folder, so `../a.jar` is
  // refused; a backslash passes only as part of a name found above.
  if (filename.find_first_of("/\\") != filename.npos) return fail("Invalid mod filename");
  return join_artifact_path(folder, filename);
}

}  // namespace velmor
