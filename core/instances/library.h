// The list of instances, and the lock by which one process has the data directory to itself.
// Every change is made on a copy and written first, so the list in memory always equals the file.
#pragma once

#include <functional>

#include "instances/content_kind.h"
#include "instances/instance.h"
#include "os/file.h"

namespace velmor {

enum class Storing { new_instance, update };

/// A deletion under way, written before its folder is touched and dropped once nothing of the folder is left: what
/// tells the start whether a folder that has gone from where its record looks went to the trash, and where the rest of
/// a folder that a deletion for good could not remove lies, beside a folder of the player's choosing too.
struct InstanceDeletion {
  Uuid id;
  Path directory;
};
VELMOR_JSON_CODEC(InstanceDeletion);

inline constexpr std::string_view instance_deletions_folder = "instance-deletions";
Path instance_deletion_path(const Path& data_directory, Uuid id);
/// The deletions under way, in no order. A record that cannot be read is reported and passed over.
std::vector<InstanceDeletion> read_instance_deletions(const Path& data_directory);
/// Where a deletion for good keeps the folder: in "games", or beside the folder where it cannot go there.
std::vector<Path> deletion_asides(const Path& data_directory, const InstanceDeletion& deletion);

/// Takes no lock of its own: the launcher keeps it behind the library lock.
class InstanceLibrary {
 public:
  /// Creates and locks the data directory. A list that cannot be read is never overwritten.
  static Result<InstanceLibrary> load(const Path& data_directory);

  /// The data directory, canonical.
  const Path& root() const { return root_; }
  const std::vector<Instance>& instances() const { return instances_; }

  Result<Instance> find_instance(Uuid id) const;
  /// The wanted name, with a number after it when it is taken.
  std::string unique_instance_name(std::string_view wanted) const;

  /// Checks the record, claims its directory and puts it at the end of the list. An update keeps the stored pack link.
  Result<Instance> store_instance(Instance instance, Storing storing);
  /// Changes a record in its place, pack link included; its directory must stay.
  Result<Instance> replace_instance(Instance instance);
  Result<Instance> add_new_instance(std::string name, std::string game_version);
  Result<Instance> unlink_instance_pack(Uuid id);
  /// Moves the directory to the trash, or deletes it for good where there is no trash, and drops the record. Nothing is
  /// deleted unless the folder can leave its parent. `before_deleting` can still read the record, and can refuse.
  Result<> remove_instance(Uuid id, const std::function<Result<>(const Instance&)>& before_deleting = {});

  /// The instance's folder of that kind, created when it is missing.
  Result<Path> ensure_content_directory(Uuid id, ContentKind kind) const;

 private:
  InstanceLibrary(Path root, os::File lock, std::vector<Instance> instances);

  Result<> save(std::vector<Instance> instances);
  /// Moved aside into "games" (or, from another drive, in its parent), then the record dropped, then deleted: a kill
  /// before the record is saved leaves the folder that the next start puts back, and one after leaves what it deletes,
  /// so the record never outlives the folder. What a deletion cannot finish stays under the aside name.
  Result<> delete_for_good(const Instance& instance, const CoreError& untrashed);
  /// At the start, by where each folder is now: back where its record looks, or the record dropped after a folder that
  /// went to the trash, or what is left aside removed. A record of a deletion stays while something of its folder does.
  void finish_deletions_cut_short();
  Result<> finish_deletion(const InstanceDeletion& deletion);
  /// Checks the folder, marks it, and stores the record. A new instance's folder carries the mark of an unstored one
  /// until just before its record is saved.
  Result<Instance> store_in_folder(Instance& instance, bool is_new);
  /// A new instance's folder, which appears with its marks or not at all: a kill leaves a temporary folder, which
  /// every start deletes, or a folder marked as unstored.
  static Result<> create_new_folder(const Path& directory, Uuid id);
  /// Deletes the folder that storing a new instance created, which holds only what storing put in it.
  static void take_back_new_folder(const Path& directory);
  std::vector<Instance> all_but(Uuid id) const;
  bool overlaps_another(const Instance& instance) const;

  Path root_;
  os::File lock_;
  std::vector<Instance> instances_;
};

/// The name under which a deletion for good keeps an instance's folder, in "games", until it is gone. The start deletes
/// such a folder when no record names its id any more, and puts it back when one does.
inline constexpr std::string_view deleting_folder_prefix = ".velmor-deleting-";
std::string deleting_folder_name(Uuid id);
/// The instance whose folder a deletion for good kept under this name.
std::optional<Uuid> deleting_folder_id(std::string_view name);
/// Removes such a folder, whose instance is gone. What cannot be removed is told of, and stays for the storage report.
bool remove_deleted_remains(const Path& folder);
/// The instance whose own folder in "games" this name is, written as the launcher writes it.
std::optional<Uuid> instance_folder_id(std::string_view name);

/// As the member of the same name, for a caller that holds a copy of the record.
Result<Path> ensure_content_directory(const Instance& instance, ContentKind kind);

bool contains_name_ignoring_case(const std::vector<Instance>& instances, std::string_view name);

}  // namespace velmor
