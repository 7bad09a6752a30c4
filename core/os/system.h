// What the launcher asks of the machine and of the user's desktop session.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

/// The running program as it started. An update may replace its file, after which the system names it no more.
struct ProgramImage {
  Path executable;
  std::vector<std::string> arguments;
};

/// Read at the first call, which should come early.
const Result<ProgramImage>& running_program();
/// Starts `program` in place of this process, which keeps its number, its standard streams and its environment.
/// Returns only on failure.
Result<> replace_process(const ProgramImage& program);

/// Ignores broken pipes, and calls `handler` on a thread of its own whenever the system asks the program to end.
void handle_termination_signals(std::function<void()> handler);

}  // namespace velmor::os
