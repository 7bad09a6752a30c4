// The launcher's own process: how it was started, how an update takes its place, and how it hears that it should end.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "base/result.h"

namespace velmor::os {

/// The running program as it started. An update may replace its file, after which the system names it no more.
struct ProgramImage {
  Path executable;
  std::vector<std::string> arguments;
};

/// Read at the first call, which should come early.
const Result<ProgramImage>& running_program();
/// Starts `program` in place of this process, which keeps its number, its standard streams and the environment that
/// it was started in, the launcher's own variables included.
/// Returns only on failure.
Result<> replace_process(const ProgramImage& program);

/// Gives the system back what the allocator holds free, in every pool. A pool gives what was freed in it back by itself
/// only from its top, so work spread over many threads leaves freed memory in every pool that it touched; fewer pools
/// would keep less, but made installs that work on many threads slower.
void return_freed_memory();

/// Ignores broken pipes, and calls `handler` on a thread of its own whenever the system asks the program to end.
void handle_termination_signals(std::function<void()> handler);

/// What system tools call the calling thread: at most 15 bytes of `name`.
void name_this_thread(std::string_view name);

}  // namespace velmor::os
