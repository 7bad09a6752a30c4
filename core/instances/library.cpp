/*
 * Keeps the instance list in memory and in one JSON file, and stores, changes and deletes
 * instances together with their folders. Loading locks the data folder, reads the list, and then
 * finishes deletions that an earlier run left half done. A change builds a new list from
 * instances_ and hands it to save, which writes the file before it touches memory. Deleting a
 * folder has a fixed order: write a deletion record, move the folder away, save the list without
 * the instance, drop the record. The start tells from the list and the folders on the disk how far
 * that order got.
 */
#include "instances/library.h"

#include <algorithm>

#include "files/json_file.h"
#include "instances/ownership.h"
#include "instances/settings.h"
#include "instances/validation.h"
#include "os/trash.h"

namespace velmor {
namespace {

constexpr std::string_view file_name = "instances.json";
// Reading accepts exactly this number: an older file is refused like a newer one, as nothing here
// converts between formats.
constexpr std::uint32_t current_schema = 1;

struct Database {
  // The default is what save writes, as it fills in the instances alone.
  std::uint32_t schema = current_schema;
  std::vector<Instance> instances;
};

}  // namespace

// These keys are read back by a later start, so they are a stored format, not just names in the
// code.
template <>
constexpr auto json::fields<InstanceDeletion> = json::record("InstanceDeletion",  //
                                                             json::field<&InstanceDeletion::id>("id"),
                                                             json::field<&InstanceDeletion::directory>("directory"));
VELMOR_JSON_RECORD(InstanceDeletion);

template <>
constexpr auto json::fields<Database> = json::record("Database",  //
                                                     json::field<&Database::schema>("schema"),
                                                     json::field<&Database::instances>("instances"));

namespace {

// Gives an empty list when there is no file at all. An error here makes load fail, so no library
// exists that could save over the file.
Result<std::vector<Instance>> read_instances(const Path& path) {
  const auto entry = TRY(os::find_entry(path));
  if (!entry) return {};
  // A missing file is a fresh start; a link to a missing one is not, as its instances may only be elsewhere now.
  if (const auto target = os::file_info(path); entry->is_link() && !target && target.error().is_not_found()) {
    return fail(CoreError::advising(fmt::format(
        "{} is a link to {}, which is missing. Restore what it leads to, or remove the link to start with no instances",
        path,
        os::read_link(path).value_or(Path()))));
  }
  const auto text = TRY(os::read_file(path).context("Could not read {}", path));

  // The schema number is read on its own first, so that a file of another format is told of as
  // such and not as a broken list.
  const auto header =
      TRY(json::read<SchemaHeader>(text).context("Could not read the instance library. Restore instances.json from a "
                                                 "backup. The original file has been preserved"));
  if (header.schema != current_schema) {
    return fail(
        "This instance library requires a different Project Velmor version (format {}). Install the latest launcher. "
        "Your instance file has been preserved",
        header.schema);
  }
  // The same text is parsed again, now with the instances. The format number has matched by here,
  // so a failure lies in the rest of the content.
  auto database = TRY(json::read<Database>(text).context(
      "This launcher cannot read the instance library. If you used a newer build, install the latest Project Velmor "
      "version. Your instance file has been preserved"));
  // A member of a local is not moved by a plain return, so without the move the whole list would
  // be copied.
  return std::move(database.instances);
}

/// The trash and a deletion for good alike take the folder out of its parent: what cannot leave it is refused before
/// anything in it is touched.
Result<> check_deletable(const Path& directory) {
  auto leaves = os::check_leaves_folder(directory);
  if (leaves) return {};
  // A mount point gets advice of its own, and its error code is passed on so that a caller can
  // still tell this case.
  if (leaves.error().is(std::errc::device_or_resource_busy)) {
    return fail(CoreError::advising(
        fmt::format("Nothing in {} was deleted, as it is a mount point of its own, which the launcher cannot take "
                    "away. Unmount it, or move its files out yourself, then try again",
                    directory),
        std::errc::device_or_resource_busy));
  }
  return fail(leaves.error().wrapped_in(
      fmt::format("Nothing in {} was deleted, as the folder {} that holds it cannot be changed",
                  directory,
                  directory.parent_path())));
}

/// Gone once the deletion is over. A record that stays only makes the next start look again.
void drop_deletion_record(const Path& root, Uuid id) { os::remove_file(instance_deletion_path(root, id)).ignore(); }

}  // namespace

// The id is the file name, so an instance has one record at most, and a reader can check the
// content against the name.
Path instance_deletion_path(const Path& data_directory, Uuid id) {
  return data_directory / instance_deletions_folder / fmt::format("{}.json", id.text());
}

// Has no error to return: trouble is reported, and what could be read is given back, so one bad
// record does not hold up the others.
std::vector<InstanceDeletion> read_instance_deletions(const Path& data_directory) {
  std::vector<InstanceDeletion> deletions;
  const auto folder = data_directory / instance_deletions_folder;
  // A check that fails counts as no folder.
  if (!os::entry_exists(folder).value_or(false)) return deletions;
  auto entries = os::list_directory(folder);
  if (!entries) {
    report("Could not read the folder {}: {}", folder, entries.error());
    return deletions;
  }
  for (const auto& entry : *entries) {
    if (entry.type != os::FileType::file || !entry.name.ends_with(".json")) continue;
    const auto path = folder / entry.name;
    auto deletion = read_json_file<InstanceDeletion>(path);
    // The id inside must lead back to this very file, as finish_deletion removes the record by its
    // id. A copy named copy.json would be taken up at each start and never removed.
    if (!deletion || !*deletion || instance_deletion_path(data_directory, (*deletion)->id) != path) {
      report("{} is not the record of a deletion, and is passed over. Delete it if no deletion is under way", path);
      continue;
    }
    deletions.push_back(std::move(**deletion));
  }
  return deletions;
}

// Lists the places in the order in which delete_for_good tries them. For a folder packs/World
// outside the data folder these are games/.velmor-deleting-<id> and then
// packs/.velmor-deleting-<id>.
std::vector<Path> deletion_asides(const Path& data_directory, const InstanceDeletion& deletion) {
  const auto name = deleting_folder_name(deletion.id);
  auto asides = std::vector{data_directory / "games" / name};
  // A folder that lies in "games" already has one aside, not the same one twice.
  if (deletion.directory.parent_path() != data_directory / "games") {
    asides.push_back(deletion.directory.parent_path() / name);
  }
  return asides;
}

std::string deleting_folder_name(Uuid id) { return fmt::format("{}{}", deleting_folder_prefix, id.text()); }

// Reverses deleting_folder_name: the prefix is cut off, and the rest must be an id spelled exactly
// as the launcher writes it.
std::optional<Uuid> deleting_folder_id(std::string_view name) {
  if (!name.starts_with(deleting_folder_prefix)) return std::nullopt;
  return instance_folder_id(name.substr(deleting_folder_prefix.size()));
}

// False means that something may be left. finish_deletion then keeps the record of the deletion
// for the next start.
bool remove_deleted_remains(const Path& folder) {
  auto removed = os::remove_tree(folder);
  if (!removed) {
    report("What is left of a deleted instance, {}, could not be removed ({}). It is shown in Settings under Storage",
           folder,
           removed.error());
  }
  return removed.has_value();
}

// Parsing might take other spellings of an id. Writing the id back and comparing lets through only
// the one that add_new_instance uses for a folder.
std::optional<Uuid> instance_folder_id(std::string_view name) {
  const auto id = Uuid::parse(name);
  if (!id || id->text() != name) return std::nullopt;
  return *id;
}

// The lock becomes a member, so it is held as long as the library lives and not just while
// loading.
InstanceLibrary::InstanceLibrary(Path root, os::File lock, std::vector<Instance> instances)
    : root_(std::move(root)), lock_(std::move(lock)), instances_(std::move(instances)) {}

// The lock comes before the list is read, as another process could otherwise save a change between
// the reading and our first write.
Result<InstanceLibrary> InstanceLibrary::load(const Path& data_directory) {
  TRY(os::create_directories(data_directory, 0700).context("Could not create the data folder {}", data_directory));
  // Stored directories are canonical as well, so the checks for one folder inside another compare
  // like with like.
  auto root = TRY(os::canonical(data_directory).context("Could not open the data folder {}", data_directory));
  auto lock =
      TRY(os::File::open_or_create(root / "launcher.lock").context("Could not open {}", root / "launcher.lock"));
  TRY(lock.try_lock().context("Another Project Velmor process is using this data directory"));
  auto instances = TRY(read_instances(root / file_name));
  auto library = InstanceLibrary(std::move(root), std::move(lock), std::move(instances));
  // Needs the finished object, as it looks through instances_ and may save. What fails in it is
  // reported and does not stop the load.
  library.finish_deletions_cut_short();
  return library;
}

// Returns a copy, which stays valid when save replaces the list, as happens in the middle of a
// deletion.
Result<Instance> InstanceLibrary::find_instance(Uuid id) const {
  const auto found = std::ranges::find(instances_, id, &Instance::id);
  if (found == instances_.end()) return fail("Instance not found");
  return *found;
}

// A free name comes back unchanged and uncut. Otherwise numbers are tried from 2 upwards until one
// is free.
std::string InstanceLibrary::unique_instance_name(std::string_view wanted) const {
  std::string name(wanted);
  for (int number = 2; contains_name_ignoring_case(instances_, name); ++number) {
    const auto suffix = fmt::format(" ({})", number);
    // Cuts the wanted name, not the last attempt, so suffixes do not pile up. " (2)" takes 4 bytes
    // and " (10)" takes 5, and the name gives up what the suffix needs to stay within the limit.
    name = std::string(first_bytes(wanted, max_instance_name_bytes - suffix.size())) + suffix;
  }
  return name;
}

// An update is first measured against the stored record. A new instance whose folder does not
// exist gets one made complete with its marks; in the other cases the folder is created if missing
// and then claimed.
Result<Instance> InstanceLibrary::store_instance(Instance instance, Storing storing) {
  if (storing == Storing::update) {
    const auto stored = TRY(find_instance(instance.id));
    if (stored.pack && (instance.game_version != stored.game_version || instance.loader != stored.loader)) {
      return fail("Minecraft and loader versions are set by the modpack");
    }
    // Replaces whatever link the caller sent, also where none is stored, so an update can neither
    // add nor remove one.
    instance.pack = stored.pack;
  }
  TRY(validate_instance(instance));
  // Compares whole path components: "a/../b" is refused, "a..b" is not. It comes before the first
  // step that creates something.
  if (std::ranges::count(instance.directory, Path("..")) > 0) return fail("Directory must not contain ..");

  const bool is_new = storing == Storing::new_instance;
  if (is_new && !TRY(os::find_entry(instance.directory).context("Could not create {}", instance.directory))) {
    TRY(create_new_folder(instance.directory, instance.id));
    auto stored = store_in_folder(instance, is_new);
    // Only this branch takes the folder back, as here it did not exist before. A folder that was
    // there already is left alone.
    if (!stored) take_back_new_folder(instance.directory);
    return stored;
  }
  TRY(os::create_directories(instance.directory)
          .context("Could not create the instance folder {}", instance.directory));
  return store_in_folder(instance, is_new);
}

// The checks come before the claim, and the claim before the save, so a refused folder gets no
// mark and a saved record names a marked folder.
Result<Instance> InstanceLibrary::store_in_folder(Instance& instance, bool is_new) {
  // Written into the caller's instance too, so store_instance takes back the folder by this path
  // if a later step fails.
  instance.directory =
      TRY(os::canonical(instance.directory).context("Could not open the folder {}", instance.directory));
  // Asks whether the data folder lies inside the instance's, not the reverse: folders under
  // "games" are allowed.
  if (is_within(root_, instance.directory)) return fail("Game directory cannot contain launcher data");
  if (overlaps_another(instance)) return fail("Instance directories must not overlap");
  TRY(adopt_instance_directory(instance.directory, instance.id));
  // Gone before the record can be on the disk, so that no folder that a record names carries it. Should the launcher
  // end in between, the folder stays, named by no record: each start says so, and the storage report shows it.
  if (is_new) TRY(clear_unstored_marker(instance.directory));

  // For an update this leaves out the old record, so an edited instance moves to the end of the
  // list.
  auto instances = all_but(instance.id);
  instances.push_back(instance);
  TRY(save(std::move(instances)));
  return instance;
}

Result<> InstanceLibrary::create_new_folder(const Path& directory, Uuid id) {
  const auto parent = directory.parent_path();
  // The steps run in a lambda so that a failure in whichever of them gets its message in one place
  // below.
  const auto created = [&]() -> Result<> {
    auto staging = TRY(TemporaryDirectory::inside(parent));
    TRY(write_owner_marker(staging.path(), id));
    TRY(write_file_atomically(staging.path() / unstored_marker_name, id.text(), Durability::unflushed));
    TRY(staging.publish_as(directory));
    // Flushes the parent's entry, so that the new folder is on the disk before a record names it.
    return os::sync_directory(parent);
  }();
  if (created) return {};
  return fail(told_for_temporary(created.error(), fmt::format("Could not create {}", directory)));
}

void InstanceLibrary::take_back_new_folder(const Path& directory) {
  // Moved aside first, so that a kill on the way leaves what every start deletes.
  auto aside = TemporaryDirectory::inside(directory.parent_path());
  // A failure is ignored, as the caller is already returning the error that matters. The folder
  // then stays where it is.
  if (aside) os::rename(directory, aside->path() / directory.filename()).ignore();
}

Result<Instance> InstanceLibrary::replace_instance(Instance instance) {
  TRY(validate_instance(instance));
  // Nothing here claims or checks a folder, so a new directory cannot be let in. The lookup also
  // proves that the id is in the list, which the unchecked find below relies on.
  if (TRY(find_instance(instance.id)).directory != instance.directory) return fail("Instance directory changed");

  auto instances = instances_;
  *std::ranges::find(instances, instance.id, &Instance::id) = instance;
  TRY(save(std::move(instances)));
  return instance;
}

Result<Instance> InstanceLibrary::add_new_instance(std::string name, std::string game_version) {
  // Read first, so that settings that cannot be loaded stop the call before a folder is made.
  const auto settings = TRY(load_launcher_settings(root_));
  auto instance = new_instance(std::move(name), root_ / "games");
  // The id exists only once new_instance has run, so "games" is passed as a start and becomes
  // games/<id> here.
  instance.directory /= instance.id.text();
  instance.game_version = std::move(game_version);
  apply_settings_to_instance(settings, instance);
  return store_instance(std::move(instance), Storing::new_instance);
}

Result<Instance> InstanceLibrary::unlink_instance_pack(Uuid id) {
  auto instance = TRY(find_instance(id));
  if (!instance.pack) return fail("Instance is not linked to a modpack");
  instance.pack.reset();
  instance.recommended_memory_mb.reset();
  // Not store_instance, which would put the stored link back on an update.
  return replace_instance(std::move(instance));
}

// Everything that can refuse runs before the record of the deletion is written. From then on a
// failure must either undo the move or leave that record for the next start.
Result<> InstanceLibrary::remove_instance(Uuid id, const std::function<Result<>(const Instance&)>& before_deleting) {
  const auto instance = TRY(find_instance(id));
  const auto& directory = instance.directory;
  // The list comes from a file and may hold other paths than storing would accept, so the rules
  // are checked again before a whole folder goes.
  if (!directory.is_absolute() || is_within(root_, directory) || overlaps_another(instance)) {
    return fail("Instance directory overlaps another managed directory");
  }
  // False means that the folder is already gone: just the record is dropped, and before_deleting
  // is not called.
  if (!TRY(check_instance_directory(directory, id))) return save(all_but(id));
  // A difference means that the stored path now leads through a link to some other folder.
  if (TRY(os::canonical(directory)) != directory) return fail("Instance directory changed");
  if (before_deleting) TRY(before_deleting(instance));
  TRY(check_deletable(directory));
  const auto record = instance_deletion_path(root_, id);
  TRY(write_json_file(record, InstanceDeletion{id, directory})
          .context(
              "Nothing in {} was deleted, as the record of its deletion {} could not be written", directory, record));
  const auto trashed = os::move_to_trash(directory);
  // Taken on whatever failure the trash gives. Its error goes along, to be told if the folder
  // cannot be moved aside either.
  if (!trashed) return delete_for_good(instance, trashed.error());
  // Should this fail, or the launcher end first, the record of the deletion has the next start finish it.
  TRY(save(all_but(id)));
  // Last, as a kill between an earlier drop and the save would leave a listed instance without its
  // folder and nothing to say why.
  drop_deletion_record(root_, id);
  return {};
}

Result<> InstanceLibrary::delete_for_good(const Instance& instance, const CoreError& untrashed) {
  const auto& directory = instance.directory;
  const auto parent = directory.parent_path();
  // Into "games", where the start and the storage report look, unless it cannot go there, as from another drive.
  const auto games = root_ / "games";
  auto aside = games / deleting_folder_name(instance.id);
  auto moved = os::create_directories(games);
  // Does not replace, so remains under the same name from an earlier try are not overwritten.
  if (moved) moved = os::rename_without_replacing(directory, aside);
  // With the folder already in "games" the second place would be the same as the first, so it is
  // not tried.
  if (!moved && parent != games) {
    aside = parent / deleting_folder_name(instance.id);
    moved = os::rename_without_replacing(directory, aside);
  }
  if (!moved) {
    // The folder has not moved and the instance is still listed, so there is nothing for the next
    // start to finish.
    drop_deletion_record(root_, instance.id);
    return fail(moved.error().wrapped_in(
        fmt::format("Could not move {} to Trash ({}) or delete it", directory, untrashed.without_subject().text())));
  }
  // Ends in the given error even when the folder is back, as the deletion did not happen.
  const auto put_back = [&](const CoreError& error) {
    // Where the folder cannot go back, the record of the deletion has the next start try again.
    if (os::rename_without_replacing(aside, directory)) drop_deletion_record(root_, instance.id);
    return fail(error);
  };
  // Both folders that the move changed: the one that gained the aside and the one that lost the
  // directory. They are one and the same for an instance in "games".
  auto folders = std::vector{aside.parent_path()};
  if (parent != folders.front()) folders.push_back(parent);
  for (const auto& folder : folders) {
    // Flushed before the list is saved. Otherwise a power cut could keep the shorter list but lose
    // the move, and the folder would be back under its old name with no instance.
    if (auto synced = os::sync_directory(folder); !synced) {
      return put_back(synced.error().wrapped_in(fmt::format("Could not save {}", folder)));
    }
  }
  // The last step that can still be undone.
  if (auto saved = save(all_but(instance.id)); !saved) return put_back(saved.error());
  // From here on the instance is gone: what cannot be removed now stays, under a name that says what it is.
  auto removed = os::remove_tree(aside);
  if (removed) {
    drop_deletion_record(root_, instance.id);
    return {};
  }
  // The record of the deletion stays, and names what is left to the start and the storage report.
  return fail(removed.error().wrapped_in(fmt::format(
      "{} is deleted, but part of its folder could not be removed and is kept as {}, shown in Settings under Storage",
      instance.name,
      aside)));
}

void InstanceLibrary::finish_deletions_cut_short() {
  for (const auto& deletion : read_instance_deletions(root_)) {
    // One deletion that fails is reported, and the rest still get their turn.
    if (auto finished = finish_deletion(deletion); !finished) {
      report("Could not finish the deletion of {}: {}", deletion.directory, finished.error());
    }
  }
}

Result<> InstanceLibrary::finish_deletion(const InstanceDeletion& deletion) {
  const auto& directory = deletion.directory;
  const auto asides = deletion_asides(root_, deletion);
  // A listed instance means that the list was never saved without it, so the folder is put back if
  // an aside holds it. An unlisted one is deleted already, and just its remains are cleared.
  if (std::ranges::any_of(instances_, [&](const Instance& instance) { return instance.id == deletion.id; })) {
    for (const auto& aside : asides) {
      // Asked before each aside, so once the folder is back the second place is left alone.
      if (TRY(os::entry_exists(directory))) break;
      const auto info = os::link_info(aside);
      // Only a real folder that bears this instance's mark is moved back; a link, or a mark that
      // cannot be read, is passed over.
      if (!info || !info->is_directory() || !is_owned_by(aside, deletion.id).value_or(false)) continue;
      TRY(os::rename_without_replacing(aside, directory).context("Could not put {} back as {}", aside, directory));
      TRY(os::sync_directory(directory.parent_path()));
    }
    if (!TRY(os::entry_exists(directory))) {
      // A drive that is not there now may still hold the folder: only a folder gone from a parent that is there went to
      // the trash, before the record was saved.
      if (!TRY(os::entry_exists(directory.parent_path()))) return {};
      TRY(save(all_but(deletion.id)));
      report("The deletion of {} was cut short after its folder went to the trash, and is now finished", directory);
    }
  } else {
    for (const auto& aside : asides) {
      if (!TRY(os::entry_exists(aside))) continue;
      // Already reported there, so this counts as no error. Returning early keeps the record for
      // another try.
      if (!remove_deleted_remains(aside)) return {};
    }
  }
  // Also reached when the launcher ended before the folder was moved: the folder is in its place,
  // and the instance simply stays.
  return os::remove_file(instance_deletion_path(root_, deletion.id));
}

Result<Path> InstanceLibrary::ensure_content_directory(Uuid id, ContentKind kind) const {
  const auto instance = TRY(find_instance(id));
  // The namespace is needed, as the member of the same name hides the free function.
  return velmor::ensure_content_directory(instance, kind);
}

// Memory changes only after the write has succeeded, so a failure at either step above leaves
// instances_ as it was.
Result<> InstanceLibrary::save(std::vector<Instance> instances) {
  Database database{.instances = std::move(instances)};
  const auto text = TRY(json::write(database, json::Style::pretty));
  TRY(write_file_atomically(root_ / file_name, text));
  instances_ = std::move(database.instances);
  return {};
}

// An id that is not in the list gives a plain copy, as when a new instance is stored.
std::vector<Instance> InstanceLibrary::all_but(Uuid id) const {
  auto others = instances_;
  std::erase_if(others, [&](const Instance& instance) { return instance.id == id; });
  return others;
}

// Looks both ways, as either folder may hold the other. The instance's own record is left out, or
// each update would clash with itself.
bool InstanceLibrary::overlaps_another(const Instance& instance) const {
  return std::ranges::any_of(instances_, [&](const Instance& other) {
    return other.id != instance.id &&
           (is_within(instance.directory, other.directory) || is_within(other.directory, instance.directory));
  });
}

Result<Path> ensure_content_directory(const Instance& instance, ContentKind kind) {
  // Comes before the folder is created, so nothing is put into a directory that is missing or
  // belongs to another instance.
  TRY(require_ownership(instance.directory, instance.id));
  auto folder = TRY(resolve_managed_path(instance.directory, folder_name(kind)));
  if (auto created = os::create_directories(folder); !created) {
    return fail(content_folder_failure(created.error(), "create", folder));
  }
  return folder;
}

// Both sides are lowered, letters beyond ASCII included: "äRGER" matches "Ärger".
bool contains_name_ignoring_case(const std::vector<Instance>& instances, std::string_view name) {
  const auto wanted = to_lower(name);
  return std::ranges::any_of(instances, [&](const Instance& instance) { return to_lower(instance.name) == wanted; });
}

}  // namespace velmor
