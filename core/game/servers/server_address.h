// A game server's address, as a player types it into the game.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace velmor {

inline constexpr std::uint16_t default_server_port = 25565;

struct ServerAddress {
  /// In lower case; an IPv6 address has no brackets.
  std::string host;
  std::uint16_t port = default_server_port;

  auto operator<=>(const ServerAddress&) const = default;
};

Result<ServerAddress> parse_server_address(std::string_view text);

}  // namespace velmor
