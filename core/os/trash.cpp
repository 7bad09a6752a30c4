#include "os/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include "os/system_call.h"

namespace velmor::os {

Result<> check_leaves_folder(const Path& path) {
  const auto folder = path.parent_path();
  TRY(check(faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS)));
  if (TRY(link_info(path)).mount != TRY(file_info(folder)).mount) return fail(CoreError::from_system(EBUSY));
  return {};
}

Result<> move_to_trash(const Path& path) {
  // Asked first, as the trash's own way to those failures leaves behind what it made for the entry's record.
  if (auto leaves = check_leaves_folder(path); !leaves)
    return told_on(leaves.error(), "Could not move {} to the trash", path);
  // The local file system directly: the default one would first go looking for a session bus.
  g_autoptr(GFile) file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
  g_autoptr(GError) error = nullptr;
  if (!g_file_trash(file, nullptr, &error)) return fail("{}", error->message);
  return {};
}

}  // namespace velmor::os
