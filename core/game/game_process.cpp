#include "game/game_process.h"

#include <thread>

#include "files/atomic_write.h"
#include "files/managed_path.h"
#include "game/logs/game_output.h"

namespace velmor {
namespace {

/// The game saves its world when it is asked to end, and a large one takes a while.
constexpr auto time_to_save = 8s;
constexpr auto watch_interval = 250ms;
/// A reader that waits on the pipe has to be woken for every single line, at the game's expense.
constexpr auto time_to_gather = 2ms;

}  // namespace

Result<int> GameProcess::watch(const OnLines& on_lines) {
  std::vector<std::string> lines;
  const auto collect = [&](std::string line) { lines.push_back(std::move(line)); };
  GameOutput output(collect);
  GameOutput errors(collect);

  while (process_.read_output(
      watch_interval, [&](auto block) { output.add(block); }, [&](auto block) { errors.add(block); })) {
    on_lines(std::exchange(lines, {}));
    std::this_thread::sleep_for(time_to_gather);
    if (const auto kill_time = kill_time_.copy(); kill_time && Clock::now() >= *kill_time) process_.kill().ignore();
  }
  output.finish();
  errors.finish();
  on_lines(std::move(lines));
  return process_.wait();
}

Result<> GameProcess::stop() {
  // Held throughout, so that a game that ends at once is already known to have been stopped.
  const auto kill_time = kill_time_.lock();
  if (process_.has_exited()) return fail("Game has already exited");
  if (*kill_time) return {};

  suppress_crash_assistant().ignore();
  TRY(process_.terminate().context("Unable to stop game"));
  *kill_time = Clock::now() + time_to_save;
  return {};
}

/// That mod takes any end by a signal for a crash and opens its window, unless it finds this marker.
Result<> GameProcess::suppress_crash_assistant() const {
  const auto name = fmt::format("local/crash_assistant/normal_stop_pid{}.tmp", id());
  const auto marker = TRY(resolve_managed_path(directory_, name));
  return write_file_atomically(marker, "", Durability::unflushed);
}

}  // namespace velmor
