/*
 * Asks the system for its memory size and kernel release.
 */
#include "os/machine.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::os {

Result<std::uint64_t> physical_memory() {
  // `sysconf` can return -1 without setting errno, which becomes ENOSYS here.
  errno = 0;
  const long pages = sysconf(_SC_PHYS_PAGES);
  if (pages < 0) return fail(CoreError::from_system(errno != 0 ? errno : ENOSYS));
  return static_cast<std::uint64_t>(pages) * sysconf(_SC_PAGESIZE);
}

std::string kernel_release() {
  utsname names{};
  uname(&names);
  return names.release;
}

}  // namespace velmor::os
