/*
 * Splits an address into a host and an optional port, then checks both: the host has to be a plain
 * name or an IP address, and a missing port becomes default_server_port.
 */
#include "game/servers/server_address.h"

#include <algorithm>

#include "base/text.h"
#include "os/socket.h"

namespace velmor {
namespace {

struct Pieces {
  std::string_view host;
  std::optional<std::string_view> port;
};

// For example "[::1]:80" gives "::1" and "80", and "host:80" gives "host" and "80", while a bare
// "::1" splits into three pieces and so is a host as a whole.
Result<Pieces> split_address(std::string_view text) {
  if (text.starts_with('[')) {
    const auto end = text.find(']');
    if (end == std::string_view::npos) return fail("Invalid server address");
    const auto rest = text.substr(end + 1);
    if (!rest.empty() && !rest.starts_with(':')) return fail("Invalid server address");
    return Pieces{text.substr(1, end - 1), rest.empty() ? std::nullopt : std::optional(rest.substr(1))};
  }
  // Several colons are an IPv6 address without a port.
  const auto pieces = split(text, ':');
  return pieces.size() == 2 ? Pieces{pieces[0], pieces[1]} : Pieces{text};
}

// True for an empty host as well, which parse_server_address has refused before it asks.
bool is_host_name(std::string_view host) {
  constexpr std::size_t max_name_bytes = 253;
  const auto is_allowed = [](char c) { return is_ascii_alphanumeric(c) || std::string_view("-._").contains(c); };
  return host.size() <= max_name_bytes && std::ranges::all_of(host, is_allowed);
}

}  // namespace

Result<ServerAddress> parse_server_address(std::string_view text) {
  const auto pieces = TRY(split_address(trim(text)));
  auto host = to_ascii_lower(pieces.host);
  if (host.empty()) return fail("Missing server host");
  if (!is_host_name(host) && !os::is_ip_address(host)) return fail("Invalid server host");

  // Zero also stands for a port that does not parse, so both end in the same error.
  const auto port = pieces.port ? parse_integer<std::uint16_t>(*pieces.port).value_or(0) : default_server_port;
  if (port == 0) return fail("Invalid server port");
  return ServerAddress{std::move(host), static_cast<std::uint16_t>(port)};
}

}  // namespace velmor
