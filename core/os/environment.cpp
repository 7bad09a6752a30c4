/*
 * Reads the variables and session folders that the process was started with. Folder variables
 * count only if they hold an absolute path; otherwise the next source is asked.
 */
#include "os/environment.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>

#include "os/file.h"

namespace velmor::os {
namespace {

// An unset variable becomes an empty path, which is not absolute, so unset, empty and relative
// values all give nothing.
std::optional<Path> absolute_path_in(const char* variable) {
  const Path path = environment_variable(variable).value_or("");
  return path.is_absolute() ? std::optional(path) : std::nullopt;
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

const std::map<std::string, std::string, std::less<>>& own_variables() {
  static const auto taken = [] {
    std::map<std::string, std::string, std::less<>> variables;
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text = *entry;
      // The first equals sign ends the name: VELMOR_A=b=c gives the value b=c.
      const auto equals = text.find('=');
      if (text.starts_with("VELMOR_") && equals != text.npos) {
        variables.emplace(text.substr(0, equals), text.substr(equals + 1));
      }
    }
    // Done after the walk, because unsetenv shifts the entries of the very array that the loop
    // steps through. The map holds copies by then.
    for (const auto& [name, value] : variables) unsetenv(name.c_str());
    return variables;
  }();
  return taken;
}

std::optional<std::string> own_variable(std::string_view name) {
  const auto& variables = own_variables();
  const auto found = variables.find(name);
  return found == variables.end() ? std::nullopt : std::optional(found->second);
}

Result<Path> home_folder() {
  const auto home = absolute_path_in("HOME").value_or(g_get_home_dir());
  if (!home.is_absolute()) return fail("Could not find the home folder");
  return home;
}

Result<Path> application_data_folder() {
  if (auto chosen = absolute_path_in("XDG_DATA_HOME")) return *chosen;
  return TRY(home_folder()) / ".local/share";
}

std::optional<Path> downloads_folder() {
  if (const char* chosen = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return chosen;
  // The session names no such folder, so the usual place is taken, but only if it exists.
  const auto home = home_folder();
  if (home && os::is_directory(*home / "Downloads")) return *home / "Downloads";
  return std::nullopt;
}

Path temporary_folder() { return absolute_path_in("TMPDIR").value_or("/tmp"); }

}  // namespace velmor::os
