#include "os/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include "os/system_call.h"

namespace velmor::os {

Result<> move_to_trash(const Path& path) {
  // Trashing moves the entry out of its folder: the folder must be writable, and the entry no mount point. Both are
  // asked first, as the trash's own way to those failures leaves behind what it made for the entry's record.
  const auto folder = path.parent_path();
  constexpr auto trashing = "Could not move {} to the trash";
  TRY(check_on(faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS), trashing, path));
  if (TRY(link_info(path)).mount != TRY(file_info(folder)).mount) return error_on(EBUSY, trashing, path);
  // The local file system directly: the default one would first go looking for a session bus.
  g_autoptr(GFile) file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
  g_autoptr(GError) error = nullptr;
  if (!g_file_trash(file, nullptr, &error)) return fail("{}", error->message);
  return {};
}

}  // namespace velmor::os
