// Preloaded into a program, this kills it just before its Nth rename, link, unlink or sync, or fills its disk from
// the Nth write on, or writes down each of those steps with its path, in order. The test arms it through a small
// shared file (see sweep.ts), so a sweep can cover a single command of a running program. Only calls through the C
// library are seen: a raw `syscall` is not.
//
// The content index's background passes keep a time of their own, and their steps would fall among those of the work
// now here and now there. So the thread that makes them is left out of the count: a kill strikes the same step of the
// work in every run, and a full disk fails its writes only once the work's own count has run out.
//
// What a pass writes can still change what the work has left to write, so the library also counts the times that
// thread lies down to wait: a test waits for the first of them, the end of the start's pass, before its work.
//
// That thread is the one that gave itself the indexer's name. A thread that it starts, such as a helper of a fan-out,
// is born with the same name, yet is no background thread: the helpers are shared, and the work's own fan-outs run
// on them too, so their steps count, and their waits between fan-outs are no end of a pass.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

enum class Mishap : std::int32_t {
  none,
  kill,
  full_disk,
  /// Every hard link fails, as on a file system that has none. Not a step: it lasts until disarmed.
  no_links,
  /// Each step is written to the trace file beside the control file, as a line of its name and its paths.
  trace,
};

struct Control {
  std::atomic<Mishap> mishap;
  std::atomic<std::int32_t> steps_left;
  /// How often the background thread has begun to wait, armed or not.
  std::atomic<std::int32_t> background_waits;
};

Control* control = nullptr;
int trace_file = -1;

[[gnu::constructor]] void map_control_file() {
  const char* path = std::getenv("VELMOR_SWEEP_CONTROL");
  if (!path) return;
  const int file = open(path, O_RDWR | O_CLOEXEC);
  void* mapping = mmap(nullptr, sizeof(Control), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  if (mapping == MAP_FAILED) std::abort();
  close(file);
  control = static_cast<Control*>(mapping);
  const std::string trace_path = std::string(path) + ".trace";
  trace_file = open(trace_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  // The program's children, such as Java, are not under test.
  unsetenv("LD_PRELOAD");
}

bool armed(Mishap mishap) { return control && control->mishap == mishap; }

/// The name that the launcher gives its background indexer's thread.
constexpr std::string_view background_thread = "content-index";

/// Set when the thread names itself so, and not by a name that it inherited.
thread_local bool is_background = false;

bool is_background_thread() { return is_background; }

/// A background step is not counted, and is struck only once the count has run out.
bool take_last_step() {
  if (is_background_thread()) return control->steps_left <= 0;
  return --control->steps_left <= 0;
}

std::string path_of(int file) {
  std::array<char, 4096> target{};
  const auto length = readlink(("/proc/self/fd/" + std::to_string(file)).c_str(), target.data(), target.size() - 1);
  return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "?";
}

/// One line per step, its fields split by tabs, written at once so that the lines of several threads do not mix.
void note(const char* step, const char* first, const char* second = nullptr) {
  if (!armed(Mishap::trace) || trace_file < 0) return;
  std::string line = std::string(step) + "\t" + (first ? first : "?");
  if (second) line += std::string("\t") + second;
  line += "\n";
  static const auto real_write = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  real_write(trace_file, line.data(), line.size());
}

void note_file(const char* step, int file) {
  if (armed(Mishap::trace)) note(step, path_of(file).c_str());
}

void die_if_due() {
  if (armed(Mishap::kill) && take_last_step()) raise(SIGKILL);
}

bool disk_is_full_for(int file) {
  struct stat status {};
  // Pipes, sockets and files in memory (which have no name) take no room on the disk.
  return armed(Mishap::full_disk) && fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 0 &&
         take_last_step();
}

int no_space() {
  errno = ENOSPC;
  return -1;
}

}  // namespace

#define NEXT(name) reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name))

#define STEP(type, name, parameters, arguments, noted) \
  extern "C" type name parameters {                    \
    static const auto real = NEXT(name);               \
    noted;                                             \
    die_if_due();                                      \
    return real arguments;                             \
  }

#define WRITE(name, parameters, arguments)                       \
  extern "C" ssize_t name parameters {                           \
    static const auto real = NEXT(name);                         \
    return disk_is_full_for(file) ? no_space() : real arguments; \
  }

using Name = const char*;

STEP(int, rename, (Name from, Name to), (from, to), note("rename", from, to))
STEP(int, renameat, (int from_at, Name from, int to_at, Name to), (from_at, from, to_at, to), note("rename", from, to))
STEP(int, renameat2, (int from_at, Name from, int to_at, Name to, unsigned flags), (from_at, from, to_at, to, flags),
     note("rename", from, to))
#define LINK(name, parameters, arguments)                  \
  extern "C" int name parameters {                         \
    static const auto real = NEXT(name);                   \
    die_if_due();                                          \
    if (armed(Mishap::no_links)) return errno = EPERM, -1; \
    return real arguments;                                 \
  }

LINK(link, (Name from, Name to), (from, to))
LINK(linkat, (int from_at, Name from, int to_at, Name to, int flags), (from_at, from, to_at, to, flags))
STEP(int, unlink, (Name name), (name), note("unlink", name))
STEP(int, unlinkat, (int at, Name name, int flags), (at, name, flags), note("unlink", name))
STEP(int, remove, (Name name), (name), note("unlink", name))
STEP(int, rmdir, (Name name), (name), note("rmdir", name))
STEP(int, fsync, (int file), (file), note_file("fsync", file))
STEP(int, fdatasync, (int file), (file), note_file("fsync", file))
STEP(int, syncfs, (int file), (file), note_file("syncfs", file))
STEP(void, sync, (), (), note("syncfs", "/"))

extern "C" int pthread_setname_np(pthread_t thread, Name name) {
  static const auto real = NEXT(pthread_setname_np);
  if (pthread_equal(thread, pthread_self())) is_background = name == background_thread;
  return real(thread, name);
}

// The background thread's pause between passes is a timed wait on a condition.
#define WAIT(name, parameters, arguments)                               \
  extern "C" int name parameters {                                      \
    static const auto real = NEXT(name);                                \
    if (control && is_background_thread()) ++control->background_waits; \
    return real arguments;                                              \
  }

WAIT(pthread_cond_timedwait, (pthread_cond_t * condition, pthread_mutex_t* mutex, const timespec* until),
     (condition, mutex, until))
WAIT(pthread_cond_clockwait,
     (pthread_cond_t * condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* until),
     (condition, mutex, clock, until))

WRITE(write, (int file, const void* data, size_t size), (file, data, size))
WRITE(writev, (int file, const iovec* pieces, int count), (file, pieces, count))
WRITE(pwrite, (int file, const void* data, size_t size, off_t at), (file, data, size, at))
WRITE(pwrite64, (int file, const void* data, size_t size, off64_t at), (file, data, size, at))
WRITE(sendfile, (int file, int source, off_t* from, size_t size), (file, source, from, size))
WRITE(copy_file_range, (int source, off64_t* from, int file, off64_t* to, size_t size, unsigned flags),
      (source, from, file, to, size, flags))
