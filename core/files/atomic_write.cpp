/*
 * Writes files and folders under random temporary names and renames them into place once they are
 * complete. A temporary is owned for as long as its path_ is not empty: publishing, keeping or
 * moving from the object clears it, and the destructor deletes whatever is still owned. The usual
 * order is create, write or append, sync, publish, which write_file_atomically runs in one call.
 * What a killed process leaves behind is found by its name alone, so the cleanup functions depend
 * on the same prefix, length and alphabet that the names are drawn from.
 */
#include "files/atomic_write.h"

#include "base/digest.h"
#include "base/text.h"

namespace velmor {
namespace {

// Shared by random_name and is_temporary_name. A character taken out here would make existing
// leftovers that contain it unrecognisable to the cleanup.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
/// A name of its own, which tells the launcher's temporaries from the files that players and mods put beside them.
constexpr std::string_view temporary_prefix = ".velmor-";
constexpr std::string_view temporary_suffix = ".tmp";
/// What earlier versions named them; old folders may still hold such leftovers.
constexpr std::string_view earlier_temporary_prefix = ".tmp";
// Also part of how leftovers are recognised: with another length, those already on disk would stay
// there.
constexpr std::size_t random_length = 6;

std::string random_name(std::string_view prefix, std::string_view suffix) {
  std::string name(prefix);
  // The byte is unsigned, so the index cannot be negative. A byte of 70 gives 70 % 62 = 8, the
  // letter I. The first eight letters come up slightly more often, which matters little, as a name
  // that is taken only costs another draw.
  for (const unsigned char byte : random_bytes(random_length)) name += alphabet[byte % alphabet.size()];
  return name += suffix;
}

// Builds a new error from the text and the path, and carries over the std::errc cause if there is
// one, so that a caller can still test for the code.
Failure fail_at_path(const CoreError& error, const Path& path) {
  const auto* code = error.cause<std::errc>();
  return fail(CoreError(fmt::format("{} at path {}", error, in_quotes(path.native())), code ? *code : std::any()));
}

/// Draws names until `create` finds one free, and gives that path.
Result<Path> create_unique(const Path& folder, std::string_view prefix, std::string_view suffix,
                           const std::function<Result<>(const Path&)>& create) {
  TRY(os::create_directories(folder).context("Could not create the folder {}", folder));
  for (int attempt = 0; attempt < 65536; ++attempt) {
    auto path = folder / random_name(prefix, suffix);
    // `create` must itself fail with file_exists when the name is taken. Asking first whether the
    // name is free would let another process take it in between.
    const auto created = create(path);
    if (created) return path;
    // Only a taken name is worth another draw. A full disk or a missing permission would fail the
    // same way under every name, so it is reported at once.
    if (!created.error().is(std::errc::file_exists)) return fail(created.error());
  }
  return fail_at_path(CoreError("too many temporary files exist"), folder);
}

}  // namespace

bool is_temporary_name(std::string_view name, Temporaries which) {
  return is_temporary_name(name, temporary_prefix, temporary_suffix) ||
         (which == Temporaries::own_and_earlier && is_temporary_name(name, earlier_temporary_prefix, ""));
}

// The exact length is checked first, which keeps substr in range and stops prefix and suffix from
// overlapping. ".velmor-Abc123.tmp" has 8 + 6 + 4 = 18 characters and passes; ".tmpname.jar" has
// 12 where the earlier name needs 4 + 6 = 10, so it is kept.
bool is_temporary_name(std::string_view name, std::string_view prefix, std::string_view suffix) {
  return name.size() == prefix.size() + random_length + suffix.size() && name.starts_with(prefix) &&
         name.ends_with(suffix) &&
         name.substr(prefix.size(), random_length).find_first_not_of(alphabet) == std::string_view::npos;
}

// A missing folder is no failure: it gives an empty list, so callers need not test for it.
Result<std::vector<os::DirectoryEntry>> remove_abandoned_temporaries(const Path& folder, Temporaries which) {
  std::vector<os::DirectoryEntry> left;
  // Not through a link: what it leads to is not where this launcher writes.
  if (const auto info = os::link_info(folder); !info || !info->is_directory()) return left;
  for (auto& entry : TRY(os::list_directory(folder))) {
    if (entry.type != os::FileType::file || !is_temporary_name(entry.name, which)) {
      left.push_back(std::move(entry));
    } else if (auto removed = os::remove_file(folder / entry.name); !removed && !removed.error().is_not_found()) {
      // A file that is already gone counts as removed. Any other error ends the sweep, with the
      // later entries untouched.
      return fail(std::move(removed).error());
    }
  }
  return left;
}

// Works on what the sweep for files left over, so a matching entry that is still here is a folder,
// which goes with its contents, or something such as a link, which stays.
Result<std::vector<os::DirectoryEntry>> remove_abandoned_staging(const Path& folder, Temporaries which) {
  std::vector<os::DirectoryEntry> left;
  for (auto& entry : TRY(remove_abandoned_temporaries(folder, which))) {
    if (entry.type != os::FileType::directory || !is_temporary_name(entry.name, which)) {
      left.push_back(std::move(entry));
    } else if (auto removed = os::remove_tree(folder / entry.name); !removed && !removed.error().is_not_found()) {
      return fail(std::move(removed).error());
    }
  }
  return left;
}

// Each level is cleaned before the walk goes down, so it never enters a folder that was just
// deleted. Links do not have the directory type and are not entered.
Result<> remove_abandoned_temporaries_below(const Path& folder, Temporaries which) {
  for (const auto& entry : TRY(remove_abandoned_staging(folder, which))) {
    if (entry.type == os::FileType::directory) TRY(remove_abandoned_temporaries_below(folder / entry.name, which));
  }
  return {};
}

TemporaryFile::TemporaryFile(Path path, os::File file) : path_(std::move(path)), file_(std::move(file)) {}

// The exchange leaves the source's path empty for certain, which a plain move does not promise.
// Otherwise the source's destructor could delete the file that now belongs to this object.
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), file_(std::move(other.file_)), subject_(std::move(other.subject_)) {}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) os::remove_file(path_).ignore();
}

Result<TemporaryFile> TemporaryFile::beside(const Path& target) {
  auto subject = fmt::format("{}", target);
  // Both parts are needed to place the temporary: "state.json" alone has no parent path, and
  // "a/b/" has no filename.
  if (!target.has_parent_path() || !target.has_filename()) {
    return fail_saving(CoreError("No parent directory"), subject);
  }
  return made_for(create_inside(target.parent_path()), std::move(subject));
}

Result<TemporaryFile> TemporaryFile::inside(const Path& folder) {
  return made_for(create_inside(folder), fmt::format("a file in {}", folder));
}

// Handles success and failure of create_inside in one place: a failure is worded with the subject,
// a success remembers it for later failures.
Result<TemporaryFile> TemporaryFile::made_for(Result<TemporaryFile> made, std::string subject) {
  if (!made) return fail_saving(made.error(), subject);
  made->subject_ = std::move(subject);
  return made;
}

Result<TemporaryFile> TemporaryFile::create_inside(const Path& folder) {
  // create_unique returns only the path, so the callback hands the open file out through this
  // variable. It is set before the callback reports success, hence it holds a value whenever TRY
  // lets the code go on.
  std::optional<os::File> file;
  auto path = TRY(create_unique(folder, temporary_prefix, temporary_suffix, [&](const Path& candidate) -> Result<> {
    auto created = os::File::create_new(candidate);
    // Told as the file that it is made to become, never by its temporary name.
    if (!created) return fail(created.error().without_subject());
    file = std::move(*created);
    return {};
  }));
  return TemporaryFile(std::move(path), std::move(*file));
}

Failure TemporaryFile::fail_saving(const CoreError& error, std::string_view subject) {
  return Failure(error.wrapped_in(fmt::format("Could not save {}", subject)));
}

Result<> TemporaryFile::write(std::string_view bytes) {
  const auto written = file_.write(bytes);
  return written ? written : fail_saving(written.error(), subject_);
}

Result<> TemporaryFile::append(os::File& source) {
  const auto appended = file_.append(source);
  return appended ? appended : fail_saving(appended.error(), subject_);
}

Result<> TemporaryFile::sync() {
  const auto synced = file_.sync();
  return synced ? synced : fail_saving(synced.error(), subject_);
}

Result<> TemporaryFile::publish_as(const Path& target) {
  // path_ is cleared only after the rename succeeded. If it fails, the object still owns the
  // temporary and its destructor deletes it.
  TRY(os::rename(path_, target).context("Could not save {}", target));
  path_.clear();
  return {};
}

Result<> TemporaryFile::publish_as_new(const Path& target) {
  TRY(os::rename_without_replacing(path_, target).context("Could not save {}", target));
  path_.clear();
  return {};
}

Result<TemporaryDirectory> TemporaryDirectory::inside(const Path& folder) {
  return inside(folder, temporary_prefix, temporary_suffix);
}

Result<TemporaryDirectory> TemporaryDirectory::inside(const Path& folder, std::string_view prefix,
                                                      std::string_view suffix) {
  auto path = TRY(create_unique(folder, prefix, suffix, [&](const Path& candidate) -> Result<> {
    auto created = os::create_directory(candidate);
    // file_exists goes back unchanged, because create_unique looks for it to draw another name.
    if (created || created.error().is(std::errc::file_exists)) return created;
    // Told by the folder that it is made in, never by its temporary name.
    return fail(created.error().without_subject().told_of(fmt::format("Could not make a working folder in {}", folder),
                                                          {folder.native()}));
  }));
  return TemporaryDirectory(std::move(path));
}

TemporaryDirectory::TemporaryDirectory(TemporaryDirectory&& other) noexcept : path_(other.keep()) {}

TemporaryDirectory::~TemporaryDirectory() {
  if (!path_.empty()) os::remove_tree(path_).ignore();
}

Result<> TemporaryDirectory::publish_as(const Path& target) {
  TRY(os::rename_without_replacing(path_, target).context("Could not create {}", target));
  // The returned path is dropped on purpose: the call is there to empty path_, so that the
  // destructor does not look for a folder that has moved.
  keep();
  return {};
}

// Ends the ownership: from here on the caller must delete or move the folder.
Path TemporaryDirectory::keep() { return std::exchange(path_, {}); }

CoreError told_for_temporary(const CoreError& error, std::string_view sentence) {
  const auto* code = error.cause<std::errc>();
  // With a system code the error is built anew from the code alone, which drops the temporary
  // path. Without one, only the text is carried over.
  return (code ? CoreError::from_system(static_cast<int>(*code)) : CoreError(error.text())).wrapped_in(sentence);
}

Result<> write_file_atomically(const Path& path, std::string_view bytes, Durability durability) {
  auto temporary = TRY(TemporaryFile::beside(path));
  TRY(temporary.write(bytes));
  if (durability == Durability::unflushed) return temporary.publish_as(path);

  // Must come before the rename. Otherwise, after a power loss, the target could have its new name
  // but not yet its bytes.
  TRY(temporary.sync());
  TRY(temporary.publish_as(path));
  // The new bytes are in place. To fail now would make the caller undo what has in fact happened.
  os::sync_directory(path.parent_path()).ignore();
  return {};
}

Result<TemporaryFile> copy_beside(const Path& source, const Path& target, Durability durability) {
  auto original = TRY(os::File::open(source));
  // Taken from the open file and not from the path, so that it describes the same file whose bytes
  // are copied, even if the path is replaced meanwhile.
  const auto info = TRY(original.info());
  auto copy = TRY(TemporaryFile::beside(target));
  TRY(copy.append(original));
  // Some file systems keep neither; the bytes are what matters.
  copy.file().set_permissions(info.permissions).ignore();
  // Set after the append, since writing would change the modification time again.
  copy.file().set_modified(info.modified).ignore();
  if (durability == Durability::flushed) TRY(copy.sync());
  return copy;
}

}  // namespace velmor
