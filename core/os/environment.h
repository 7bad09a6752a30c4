// The environment that the launcher was started in: its variables, and the folders that the user's session names.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "base/result.h"

namespace velmor::os {

std::optional<std::string> environment_variable(const char* name);

Result<Path> home_folder();
/// Where programs keep their data.
Result<Path> application_data_folder();
std::optional<Path> downloads_folder();
Path temporary_folder();

}  // namespace velmor::os
