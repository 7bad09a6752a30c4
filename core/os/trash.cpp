#include "os/trash.h"

#include <gio/gio.h>

namespace velmor::os {

Result<> move_to_trash(const Path& path) {
  // The local file system directly: the default one would first go looking for a session bus.
  g_autoptr(GFile) file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
  g_autoptr(GError) error = nullptr;
  if (!g_file_trash(file, nullptr, &error)) return fail("{}", error->message);
  return {};
}

}  // namespace velmor::os
