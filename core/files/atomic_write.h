// Files that appear whole or not at all: they are written under a temporary name and then renamed.
#pragma once

#include <string_view>

#include "os/file.h"

namespace velmor {

/// Which names of temporaries a folder can be trusted to hold only from this launcher.
enum class Temporaries {
  /// Only the name this launcher gives now, which no player or mod has reason to use: for the folders they write too.
  own,
  /// Also ".tmp" and six letters or digits, the name of earlier versions: for the folders of the launcher alone.
  own_and_earlier,
};

/// Whether `name` is one that `TemporaryFile` or `TemporaryDirectory` gives by default, now or, with
/// `own_and_earlier`, in earlier versions.
bool is_temporary_name(std::string_view name, Temporaries which = Temporaries::own_and_earlier);
/// Whether `name` is one that `TemporaryDirectory::inside` gives with that prefix and suffix.
bool is_temporary_name(std::string_view name, std::string_view prefix, std::string_view suffix);

/// Deletes the files in `folder` that a killed process left under the name of a `TemporaryFile`: plain files only, and
/// none below it; nothing when `folder` is a link. Only for a folder that nothing writes meanwhile, as at start under
/// the data directory's lock. Gives the entries that stay.
Result<std::vector<os::DirectoryEntry>> remove_abandoned_temporaries(const Path& folder, Temporaries which);

/// The same, and the temporary folders in `folder` too, with all they hold: for a folder where work is staged beside
/// what it replaces. Links are not followed.
Result<std::vector<os::DirectoryEntry>> remove_abandoned_staging(const Path& folder,
                                                                 Temporaries which = Temporaries::own_and_earlier);

/// The same in `folder` and every folder below it. Links are not followed.
Result<> remove_abandoned_temporaries_below(const Path& folder, Temporaries which = Temporaries::own_and_earlier);

/// Deleted by its destructor unless it was published. Its own failures name the file it is made to become, and never
/// its temporary name.
class TemporaryFile {
 public:
  /// In the folder of `target`, which is created when it is missing.
  static Result<TemporaryFile> beside(const Path& target);
  static Result<TemporaryFile> inside(const Path& folder);

  TemporaryFile(TemporaryFile&& other) noexcept;
  ~TemporaryFile();

  const Path& path() const { return path_; }
  os::File& file() { return file_; }

  Result<> write(std::string_view bytes);
  /// All of `source` from its position on.
  Result<> append(os::File& source);
  Result<> sync();
  /// Replaces what is at `target`.
  Result<> publish_as(const Path& target);
  /// Fails with `file_exists` when something is at `target`.
  Result<> publish_as_new(const Path& target);

 private:
  TemporaryFile(Path path, os::File file);
  static Result<TemporaryFile> create_inside(const Path& folder);
  /// Gives it the name that its failures use.
  static Result<TemporaryFile> made_for(Result<TemporaryFile> made, std::string subject);
  static Failure fail_saving(const CoreError& error, std::string_view subject);

  Path path_;
  os::File file_;
  /// What the failures name.
  std::string subject_;
};

/// Deleted with its contents by its destructor unless it was published or kept.
class TemporaryDirectory {
 public:
  /// Named `prefix`, six random characters and `suffix`, by default the name of a `TemporaryFile`. `folder` is created
  /// when it is missing.
  static Result<TemporaryDirectory> inside(const Path& folder);
  static Result<TemporaryDirectory> inside(const Path& folder, std::string_view prefix, std::string_view suffix = "");

  TemporaryDirectory(TemporaryDirectory&& other) noexcept;
  ~TemporaryDirectory();

  const Path& path() const { return path_; }

  /// Fails with `file_exists` when something is at `target`.
  Result<> publish_as(const Path& target);
  Path keep();

 private:
  explicit TemporaryDirectory(Path path) : path_(std::move(path)) {}

  Path path_;
};

/// A failure met in a temporary folder, told under `sentence`, which names what that folder stands for: a system
/// failure by the system's text alone, as the temporary one is no place that the player knows, and it is gone with the
/// failure.
CoreError told_for_temporary(const CoreError& error, std::string_view sentence);

enum class Durability {
  /// The file and its folder are flushed: for state and journals.
  flushed,
  /// Nothing is flushed: for what is checked when it is read, and can be made again.
  unflushed,
};

/// Replaces `path` in one step: a reader sees the old bytes or the new, never a mix. Creates missing folders.
Result<> write_file_atomically(const Path& path, std::string_view bytes, Durability durability = Durability::flushed);

/// A copy of `source` with its permissions and modification time, flushed and ready to be published as `target`.
Result<TemporaryFile> copy_beside(const Path& source, const Path& target, Durability durability = Durability::flushed);

}  // namespace velmor
