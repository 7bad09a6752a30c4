// Points in time and lengths of time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

using namespace std::chrono_literals;

using Milliseconds = std::chrono::milliseconds;
using Seconds = std::chrono::seconds;
/// The calendar's clock, for what is stored or shown.
using WallClock = std::chrono::system_clock;
using Time = WallClock::time_point;
/// The clock that never jumps, for deadlines and lengths.
using Clock = std::chrono::steady_clock;

/// Since the Unix epoch; 0 for a time before it.
std::uint64_t unix_milliseconds(Time time = WallClock::now());
std::uint64_t unix_seconds(Time time = WallClock::now());

/// In UTC, with milliseconds: "2025-01-31T09:30:00.000Z".
std::string to_rfc3339(Time time);
std::optional<Time> from_rfc3339(std::string_view text);

class Stopwatch {
 public:
  Milliseconds elapsed() const { return std::chrono::duration_cast<Milliseconds>(Clock::now() - start_); }
  void restart() { start_ = Clock::now(); }

 private:
  Clock::time_point start_ = Clock::now();
};

}  // namespace velmor
