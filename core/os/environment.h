// The environment that the launcher was started in: its variables, and the folders that the user's session names.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/path.h"
#include "base/result.h"

namespace velmor::os {

std::optional<std::string> environment_variable(const char* name);

/// The launcher's own variables, those whose names begin with `VELMOR_`, as the program was started with them. The
/// first call takes them out of the environment, so that no process started later inherits them: neither the web
/// engine's processes, which run pages from outside, nor the browser nor the game. Call it before any thread starts,
/// since the environment is not safe to change beside them.
const std::map<std::string, std::string, std::less<>>& own_variables();
std::optional<std::string> own_variable(std::string_view name);

Result<Path> home_folder();
/// Where programs keep their data.
Result<Path> application_data_folder();
std::optional<Path> downloads_folder();
Path temporary_folder();

}  // namespace velmor::os
