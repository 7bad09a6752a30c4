// What the launcher asks of the machine and of the user's desktop session.
#pragma once

#include <cstdint>
#include <functional>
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

/// In bytes.
Result<std::uint64_t> physical_memory();
std::string kernel_release();

/// Moves a file or folder to the user's trash.
Result<> move_to_trash(const Path& path);

/// Ignores broken pipes, and calls `handler` on a thread of its own whenever the system asks the program to end.
void handle_termination_signals(std::function<void()> handler);

}  // namespace velmor::os
