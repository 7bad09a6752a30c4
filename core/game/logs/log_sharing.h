// Sharing a log on the public paste service. A log that is too long for it keeps its end, where the crash is.
#pragma once

#include "game/process_host.h"

namespace velmor {

struct LiveLogSource {
  std::uint64_t session = 0;
};

struct SavedLogSource {
  std::string name;
};

using LogSource = std::variant<LiveLogSource, SavedLogSource>;

VELMOR_JSON_CODEC(LiveLogSource);
VELMOR_JSON_CODEC(SavedLogSource);

template <>
inline constexpr auto json::keyed<LogSource> = std::array{"live", "saved"};

/// Gives the address of the log's page.
Result<std::string> share_instance_log(const HttpClient& http, const ProcessHost& host, const Instance& instance,
                                       const LogSource& source);

}  // namespace velmor
