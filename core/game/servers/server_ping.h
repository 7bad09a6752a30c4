// The server list ping. The server is a stranger: what it sends is bounded in size, in nesting and in time.
#pragma once

#include "game/servers/server_address.h"
#include "json/json.h"
#include "os/resolver.h"

namespace velmor {

struct ServerStatus {
  bool available = false;
  std::optional<std::uint32_t> players;
  std::optional<std::uint32_t> maximum;
  /// A data URL.
  std::optional<std::string> icon;
  /// A text or a chat component, as the server sent it.
  json::Raw description;
  /// In milliseconds since the Unix epoch.
  std::uint64_t checked_at = 0;
};

VELMOR_JSON_CODEC(ServerStatus);

/// The number by which a version makes itself known to servers; -1 when its client is not installed or does not say.
std::int32_t read_protocol_version(const Path& data_directory, std::string_view game_version);

/// Reads the JSON text of a status answer.
Result<ServerStatus> parse_server_status(std::string_view text);

Result<ServerStatus> ping_server_status(os::Resolver& resolver, const ServerAddress& address, std::int32_t protocol,
                                        Clock::time_point deadline);

}  // namespace velmor
