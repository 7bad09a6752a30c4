/*
 * Puts files from the store into an instance's content folder and records them in its manifest.
 * Both public functions open a Placement, which reads the folder and the manifest, then gather
 * their changes in memory and finish with one commit. The commit links or copies the files,
 * verifies them and writes the manifest last; a failure up to then removes the files that it
 * created.
 */
#include "content/install/place.h"

#include <algorithm>
#include <set>

#include "base/cleanup.h"
#include "catalog/portable_path.h"
#include "content/manifest.h"
#include "content/pack_base.h"
#include "content/store/objects.h"
#include "content/store/provenance.h"
#include "files/managed_path.h"
#include "files/zip_archive.h"
#include "net/verification.h"

namespace velmor {
namespace {

std::string disabled_name(const std::string& name) { return name + std::string(disabled_suffix); }

/// One change of a content folder. Nothing in the instance is touched before `commit`.
class Placement {
 public:
  static Result<Placement> begin(const ContentTarget& target) {
    Placement placement(target);
    placement.folder_ = TRY(resolve_managed_path(target.instance.directory, folder_name(target.kind)));
    // Created first, so that an instance without this folder can be listed below.
    TRY(os::create_directories(placement.folder_));
    placement.manifest_ = TRY(read_content_manifest(target.instance));
    const auto entries = TRY(os::list_directory(placement.folder_));
    // A case-sensitive file system can hold both Foo.jar and foo.jar, so one lower-case key may
    // have several names.
    for (const auto& entry : entries) placement.names_.emplace(to_lower(entry.name), entry.name);
    return placement;
  }

  const Path& folder() const { return folder_; }

  /// The entry that has this name in any letter case; an exact match is preferred.
  std::optional<std::string> find_name(const std::string& name) const {
    const auto [first, last] = names_.equal_range(to_lower(name));
    if (first == last) return std::nullopt;
    // Asked for "Foo.jar" in a folder with only "foo.jar", this gives "foo.jar"; if both are
    // there, it gives "Foo.jar".
    return std::any_of(first, last, [&](const auto& known) { return known.second == name; }) ? name : first->second;
  }

  bool has_disabled_twin(const std::string& name) const { return find_name(disabled_name(name)).has_value(); }

  /// The player asked for this release, so it no longer counts as another's dependency.
  void mark_selected(std::string_view release) {
    for (auto& entry : manifest_) {
      // Changes the manifest in memory only; `commit` writes it.
      if (entry.version && entry.version->id == release) entry.dependency = false;
    }
  }

  /// Records a file that is in the folder already, if it has the bytes of `file`.
  Result<> adopt(const std::string& name, const InstallFile& file) {
    const auto path = content_manifest_path(target_.kind, name);
    TRY(verify_shared_mod_link(target_.data_directory, folder_ / name));
    TRY(verified_->verify_installed_content(folder_ / name, path, file.sha512)
            .context("A different {} already exists; remove it before installing", file.filename));

    const auto* earlier = find_manifest_entry(manifest_, path);
    // An earlier entry is the base, so its `storage` and `dependency` survive and only the digest
    // and the release are replaced. A file that the manifest did not know is recorded as a copy.
    auto entry = earlier ? *earlier : SharedFile{.path = path, .storage = "copy"};
    entry.sha512 = file.sha512;
    entry.version = file.release;
    replace_manifest_entry(manifest_, std::move(entry));
    return {};
  }

  /// `commit` fills in the entry's `storage`.
  void add(Path object, Path destination, SharedFile entry) {
    additions_.push_back({std::move(object), std::move(destination), std::move(entry)});
  }

  Result<std::size_t> commit() {
    std::vector<Path> created;
    // Holds only files made by this commit, so undoing it never removes an adopted file.
    Cleanup undo([&] {
      for (const auto& path : created) os::remove_file(path).ignore();
    });
    for (auto& [object, destination, entry] : additions_) {
      entry.storage = TRY(link_or_copy_file(object, destination));
      // Noted before the verification, so that a file which fails it is removed as well.
      created.push_back(destination);
      TRY(verified_->verify_installed_content(destination, entry.path, entry.sha512));
      replace_manifest_entry(manifest_, std::move(entry));
    }
    // Written once all files are in place and verified, so the manifest on disk names no addition
    // that failed. If the write itself fails, the files are removed again.
    TRY(write_content_manifest(target_.instance, manifest_));
    undo.dismiss();

    // Left until the manifest is written, so files that were rolled back are not remembered as
    // verified.
    verified_->remember_verified_files(target_.instance.directory, target_.verification);
    // Adopted files are not counted: of two files, one of them in the folder already, this returns
    // 1.
    return created.size();
  }

 private:
  struct Addition {
    Path object;
    Path destination;
    SharedFile entry;
  };

  explicit Placement(const ContentTarget& target) : target_(target) {}

  ContentTarget target_;
  Path folder_;
  ContentManifest manifest_;
  /// As written on disk, by their lower-case form.
  std::multimap<std::string, std::string> names_;
  std::vector<Addition> additions_;
  std::unique_ptr<VerifiedFiles> verified_ = std::make_unique<VerifiedFiles>();
};

/// The picked file as an archive. Bytes that are not those of a whole one are told as the player's file, which only a
/// new copy mends; the system's failures name it already, with what to do.
Result<> validate_picked_archive(ContentKind kind, const Path& source) {
  auto checked = validate_content_archive(kind, source);
  if (checked || !(checked.error().cause<BrokenArchive>() || checked.error().cause<AnnouncedSizeMismatch>())) {
    return checked;
  }
  return fail(checked.error().wrapped_in(fmt::format(
      "The picked file {} is cut short or damaged. Copy or download it again whole, then import it again", source)));
}

Result<std::string> importable_name(ContentKind kind, const Path& source) {
  const auto extension = content_extension(kind);
  // Looks closer only when the name has the right extension. A directory, a missing file or
  // another extension gets the plain message further down.
  if (source.extension() == extension && !os::is_file(source)) {
    // Something of that name that is no file: a link that leads nowhere or round in a loop, a pipe or a socket.
    const auto entry = os::link_info(source);
    if (entry && entry->is_link()) {
      return fail(CoreError::advising(
          fmt::format("{} is a link that leads to no file. Choose the {} file itself, or the link once it leads to one",
                      source,
                      extension)));
    }
    if (entry && !entry->is_directory()) {
      return fail(CoreError::advising(fmt::format("{} is not a regular file. Choose a {} file", source, extension)));
    }
  }
  if (!os::is_file(source) || source.extension() != extension) return fail("Choose a {} file", extension);
  auto name = source.filename().string();
  if (!is_valid_utf8(name)) return fail("Filename must be UTF-8");
  return name;
}

}  // namespace

Result<std::size_t> place_mod_files(const ContentTarget& target, const std::vector<InstallFile>& files,
                                    std::optional<std::string_view> selected_release) {
  const auto pack_base = TRY(read_pack_base(target.instance));
  auto placement = TRY(Placement::begin(target));
  // Must come before the loop, because adopting a file keeps the `dependency` value of its earlier
  // entry.
  if (selected_release) placement.mark_selected(*selected_release);

  std::set<std::string> seen;
  for (const auto& file : files) {
    const auto& name = file.filename;
    // Foo.jar and foo.jar in one selection are refused, as they would be the same file on a
    // case-insensitive file system.
    if (!seen.insert(to_lower(name)).second) return fail("Selected mods use the same filename: {}", name);
    // With "r1" selected, a file of "r2" is marked as a dependency and that of "r1" is not.
    // Without a selected release nothing is marked.
    SharedFile entry{.dependency = selected_release && file.release.id != *selected_release,
                     .path = content_manifest_path(target.kind, name),
                     .sha512 = file.sha512,
                     .version = file.release};
    // Comes before the branch for existing files, so that an adopted file has its source recorded
    // too.
    TRY(record_mod_source_of_entry(target.data_directory, entry));

    // Tried ahead of the modpack check: a file already in the folder with the same bytes is
    // adopted even if the pack supplies it, and different bytes are a failure.
    if (const auto existing = placement.find_name(name)) {
      TRY(placement.adopt(*existing, file));
      continue;
    }
    // Placing the file beside its disabled twin would leave two files for one mod.
    if (placement.has_disabled_twin(name)) return fail("{} is disabled; enable or remove it first", name);
    if (is_pack_supplied(pack_base, target.kind, name)) return fail("This filename belongs to the modpack");
    auto destination = TRY(resolve_portable_path(placement.folder(), name));
    placement.add(file.object, std::move(destination), std::move(entry));
  }
  return placement.commit();
}

Result<Path> import_local_content(const ContentTarget& target, const Path& source) {
  const auto name = TRY(importable_name(target.kind, source));
  TRY(ensure_not_pack_supplied(target.instance, target.kind, name));
  auto placement = TRY(Placement::begin(target));
  const auto destination = TRY(resolve_managed_path(placement.folder(), name));
  // The name is taken if it exists plain or disabled, in any letter case. Unlike in
  // place_mod_files, a file with the same bytes is not adopted.
  if (const auto taken = placement.find_name(name).or_else([&] { return placement.find_name(disabled_name(name)); })) {
    return fail(CoreError::advising(
        in_the_way(fmt::format("A {} of that name, {},", content_noun(target.kind), placement.folder() / *taken)),
        std::errc::file_exists));
  }

  // Done before the import, so an archive that fails the check is not put into the store.
  TRY(validate_picked_archive(target.kind, source));
  const auto object = TRY(import_file_into_store(target.data_directory, source));
  const auto sha512 = TRY(shared_object_name(object));
  // No release is recorded, so for a mod read_managed_mods passes the entry over and
  // scan_installed_mods identifies the jar by its digest.
  placement.add(object, destination, {.path = content_manifest_path(target.kind, name), .sha512 = sha512});
  TRY(placement.commit());
  return destination;
}

}  // namespace velmor
