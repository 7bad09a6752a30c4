/*
 * Wraps Linux file descriptors so that they close themselves and failures come back as results
 * with a sentence for the user. The ways to open a file go through `open_with`, and `File::open`
 * also refuses whatever is not a regular file. Sequential reads, writes and `append` share the
 * descriptor's position, whereas `read_at` leaves it alone. Written data is certain to be on the
 * disk only after one of the sync calls has succeeded.
 */
#include "os/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "os/system_call.h"

namespace velmor::os {
namespace {

using Block = std::array<char, 64 * 1024>;

Result<File> open_with(const Path& path, fmt::format_string<const Path&> sentence, int flags,
                       mode_t permissions = 0666) {
  // O_CLOEXEC keeps the descriptor out of programs that the process starts, even if another thread
  // starts one at this moment.
  Descriptor descriptor(uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, permissions); }));
  if (!descriptor) return last_error_on(sentence, path);
  return File(std::move(descriptor));
}

/// What stands where a regular file belongs, in the player's words.
std::string_view kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "named pipe";
  if (S_ISSOCK(mode)) return "socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
  return "special file";
}

}  // namespace

Descriptor::~Descriptor() {
  // A negative number means that there is nothing to close.
  if (number_ >= 0) close(number_);
}

Result<File> File::open(const Path& path) {
  // With O_NONBLOCK a FIFO opens at once and can be refused. A regular file ignores the flag.
  constexpr auto sentence = "Could not read {}";
  auto file = TRY(open_with(path, sentence, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  struct stat status;
  // Asks about the open descriptor and not the path, so the answer holds for the very file that
  // will be read.
  if (fstat(file.descriptor().number(), &status) < 0) return last_error_on(sentence, path);
  // Opening a directory for reading succeeds, so the refusal has to be made here.
  if (S_ISDIR(status.st_mode)) return error_on(EISDIR, sentence, path);
  if (!S_ISREG(status.st_mode)) {
    const auto kind = kind_of(status.st_mode);
    const auto error = CoreError::mendable(fmt::format("Expected a regular file, found a {}", kind),
                                           in_the_way(fmt::format("A {} where that file belongs", kind)));
    return told_on(error, sentence, path);
  }
  return file;
}

Result<Descriptor> duplicate(const Descriptor& descriptor) {
  // The copy shares position and lock with the original, but closes on its own.
  const int number = fcntl(descriptor.number(), F_DUPFD_CLOEXEC, 0);
  if (number < 0) return last_error();
  return Descriptor(number);
}

// Opening through /proc gives an independent position, unlike `duplicate`. The result is for
// reading only and passes the same checks as any other path.
Result<File> File::reopen(int descriptor) { return open(Path(fmt::format("/proc/self/fd/{}", descriptor))); }

Result<File> File::create_new(const Path& path, std::uint32_t permissions) {
  // O_EXCL makes this fail if anything stands at the path, even a dangling link, so an existing
  // file is never overwritten.
  return open_with(path, "Could not create {}", O_RDWR | O_CREAT | O_EXCL, permissions);
}

// There is no O_TRUNC, so the content of an existing file stays.
Result<File> File::open_or_create(const Path& path) { return open_with(path, "Could not open {}", O_RDWR | O_CREAT); }

Result<std::size_t> File::read(char* buffer, std::size_t size) {
  const auto count = uninterrupted([&] { return ::read(descriptor_.number(), buffer, size); });
  if (count < 0) return last_error();
  return count;
}

Result<std::string> File::read_at(std::uint64_t offset, std::size_t size) const {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const auto count =
        uninterrupted([&] { return pread(descriptor_.number(), &bytes[done], size - done, offset + done); });
    if (count < 0) return last_error();
    // The file ended early, so the caller gets fewer bytes than it asked for and no error.
    if (count == 0) break;
    done += count;
  }
  bytes.resize(done);
  return bytes;
}

Result<> File::read_blocks(const BlockSink& sink) {
  Block block;
  while (const auto count = TRY(read(block.data(), block.size()))) TRY(sink({block.data(), count}));
  return {};
}

Result<std::string> File::read_up_to(std::uint64_t limit) {
  // Read in place, in room for the whole file and one byte more to see its end, so that the bytes are copied once.
  // A file that tells no size, as the system's own do, or that grows meanwhile gets more room.
  constexpr std::uint64_t smallest_room = 4096;
  // For a file of 10,000 bytes and a large enough limit, the room is 10,001: the first read can
  // take everything, and the second finds one byte of room, returns 0 and ends the loop without a
  // resize.
  const std::uint64_t expected = TRY(info()).size + 1;
  std::string bytes(std::min(limit, std::max<std::uint64_t>(expected, smallest_room)), '\0');
  std::size_t done = 0;
  while (done < limit) {
    // The room never reaches zero here, so a count of 0 below does mean the end of the file.
    // Content past `limit` is left out without an error.
    if (done == bytes.size()) bytes.resize(std::min<std::uint64_t>(limit, bytes.size() * 2));
    const auto count = TRY(read(bytes.data() + done, bytes.size() - done));
    if (count == 0) break;
    done += count;
  }
  bytes.resize(done);
  return bytes;
}

Result<> File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto count = uninterrupted([&] { return ::write(descriptor_.number(), bytes.data(), bytes.size()); });
    if (count < 0) return last_error();
    // The kernel may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(count);
  }
  return {};
}

Result<> File::append(File& source) {
  constexpr std::size_t stride = 1 << 30;
  // With null offsets each call moves both files' positions, so the plain copy below continues
  // exactly where this loop stopped, whether at the end, halfway or before the first byte.
  while (copy_file_range(source.descriptor_.number(), nullptr, descriptor_.number(), nullptr, stride, 0) > 0) {
  }
  // Whatever the kernel declined, as between file systems, goes the plain way; so a real failure shows there.
  return source.read_blocks([&](std::string_view block) { return write(block); });
}

Result<> File::sync() { return check(fsync(descriptor_.number())); }

Result<> File::start_writing_back() {
  // A length of 0 means up to the end of the file. This only starts the writing and promises
  // nothing about the disk, so it does not replace `sync`.
  return check(sync_file_range(descriptor_.number(), 0, 0, SYNC_FILE_RANGE_WRITE));
}

Result<> File::set_permissions(std::uint32_t permissions) { return check(fchmod(descriptor_.number(), permissions)); }

Result<> File::set_modified(Time time) {
  const auto seconds = std::chrono::floor<Seconds>(time);
  // The access time is left alone. Rounding down keeps the nanoseconds from going negative, which
  // the call would refuse: half a second before 1970 becomes second -1 plus 500,000,000
  // nanoseconds.
  const timespec times[] = {{.tv_nsec = UTIME_OMIT}, {seconds.time_since_epoch().count(), (time - seconds).count()}};
  return check(futimens(descriptor_.number(), times));
}

// Fails at once if the lock is taken. It belongs to the open file, so a second open of the same
// path conflicts even within this process, and it ends when the last duplicate is closed.
Result<> File::try_lock() { return check(flock(descriptor_.number(), LOCK_EX | LOCK_NB)); }

Result<std::string> read_file(const Path& path, std::uint64_t limit) {
  auto file = TRY(File::open(path));
  return file.read_up_to(limit);
}

// Syncing a file does not secure its name. New, renamed and removed entries last through a crash
// once their folder is synced.
Result<> sync_directory(const Path& path) {
  constexpr auto sentence = "Could not write the changes in the folder {} to the disk";
  auto folder = TRY(open_with(path, sentence, O_RDONLY | O_DIRECTORY));
  return check_on(fsync(folder.descriptor().number()), sentence, path);
}

Result<> sync_file_system(const Path& path) {
  constexpr auto sentence = "Could not write the files on the drive of {} to the disk";
  // Any descriptor on the file system will do. O_NONBLOCK keeps a named pipe from blocking the
  // open.
  auto entry = TRY(open_with(path, sentence, O_RDONLY | O_NONBLOCK));
  return check_on(syncfs(entry.descriptor().number()), sentence, path);
}

}  // namespace velmor::os
