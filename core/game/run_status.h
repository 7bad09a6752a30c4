// What the page is told about an instance's run.
#pragma once

#include "game/logs/log_message.h"
#include "net/net_client.h"

namespace velmor {

enum class RunPhase { idle, preparing, ready, starting, running, stopping, stopped, exited, failed };

template <>
inline constexpr auto json::words<RunPhase> =
    std::array{"idle", "preparing", "ready", "starting", "running", "stopping", "stopped", "exited", "failed"};

constexpr bool is_final(RunPhase phase) { return phase >= RunPhase::stopped; }

using RunProgress = ProgressReport;

struct RunStatus {
  /// Grows with every change, across runs too, so that the page can tell which of two statuses is the later.
  std::uint64_t revision = 0;
  std::uint64_t log_session = 0;
  std::uint64_t playtime_seconds = 0;
  bool has_played = false;
  RunPhase phase = RunPhase::idle;
  std::string message;
  std::optional<std::uint32_t> pid;
  std::optional<std::int32_t> exit_code;
  /// The newest lines of the live log, oldest first.
  std::vector<LogMessage> logs;
  std::optional<RunProgress> progress;
};

VELMOR_JSON_CODEC(RunStatus);

using StatusListener = std::function<void(Uuid id, RunStatus status)>;

}  // namespace velmor
