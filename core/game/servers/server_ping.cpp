/*
 * Asks a game server for its status over TCP and turns the JSON answer into a ServerStatus. A ping
 * finds the hosts to try, takes the first that connects, sends handshake and status request
 * together, then reads one packet and parses its text. One deadline runs through all of these
 * steps, so a slow one leaves less time for the rest. The protocol number to send can be read from
 * the client jar with read_protocol_version.
 */
#include "game/servers/server_ping.h"

#include "base/encoding.h"
#include "files/managed_path.h"
#include "files/png.h"
#include "files/zip_archive.h"
#include "game/icon.h"
#include "json/value.h"
#include "os/socket.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<ServerStatus> = json::record("ServerStatus",  //
                                                         field<&ServerStatus::available>("available"),
                                                         field<&ServerStatus::players>("players"),
                                                         field<&ServerStatus::maximum>("maximum"),
                                                         field<&ServerStatus::icon>("icon"),
                                                         field<&ServerStatus::description>("description"),
                                                         field<&ServerStatus::checked_at>("checked_at"));
VELMOR_JSON_RECORD(ServerStatus);

namespace {

constexpr auto service_lookup_time = 2s;
// For each address that is tried, so that one that does not answer leaves time for the next.
constexpr auto connect_time = 900ms;
constexpr std::uint32_t max_packet_bytes = 1 << 20;
constexpr std::uint32_t status_packet_id = 0;

/// Seven bits a byte, lowest first; the top bit says that more follow.
std::string var_int(std::uint32_t number) {
  std::string bytes;
  // The cast keeps the low eight bits: 300 gives 0xAC, then 300 >> 7 leaves 2, which ends the
  // number as 0x02.
  for (; number >= 0x80; number >>= 7) bytes += static_cast<char>(number | 0x80);
  return bytes + static_cast<char>(number);
}

std::string with_length(const std::string& bytes) { return var_int(bytes.size()) + bytes; }

std::string status_request(const ServerAddress& address, std::int32_t protocol) {
  constexpr std::uint32_t wants_status = 1;
  // High byte first: 25565 is sent as 0x63 0xDD.
  const std::string port{static_cast<char>(address.port >> 8), static_cast<char>(address.port)};
  // A protocol of -1 turns into 0xFFFFFFFF here and takes five bytes.
  const auto handshake = var_int(protocol) + with_length(address.host) + port + var_int(wants_status);
  // Two packets in a row, each with its length in front; the second is only the packet id, with no
  // content.
  return with_length(var_int(status_packet_id) + handshake) + with_length(var_int(status_packet_id));
}

Result<std::uint32_t> read_var_int(os::TcpStream& stream, Clock::time_point deadline) {
  std::uint32_t number = 0;
  // Five bytes at most, with shifts of 0 to 28; if the fifth still says that more follow, the
  // number is refused, so a server cannot keep the loop going.
  for (int shift = 0; shift < 32; shift += 7) {
    const auto byte = TRY(stream.read_exactly(1, deadline)).front();
    number |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return number;
  }
  return fail("Invalid VarInt");
}

Result<std::string> read_status_text(os::TcpStream& stream, Clock::time_point deadline) {
  const auto packet_size = TRY(read_var_int(stream, deadline));
  if (packet_size == 0 || packet_size > max_packet_bytes) return fail("Invalid status packet size");
  const auto packet_id = TRY(read_var_int(stream, deadline));
  if (packet_id != status_packet_id) return fail("Unexpected status packet");
  const auto text_size = TRY(read_var_int(stream, deadline));
  // The packet also holds the id and this length, so the text has to be smaller than the packet.
  // That keeps the read below max_packet_bytes too, whatever length the server claims.
  if (text_size >= packet_size) return fail("Invalid status JSON length");
  return stream.read_exactly(text_size, deadline);
}

/// As in the game, an SRV record counts only for a name that was given without a port of its own.
Result<std::vector<os::Service>> find_hosts(os::Resolver& resolver, const ServerAddress& address,
                                            Clock::time_point deadline) {
  std::vector<os::Service> services;
  if (address.port == default_server_port && !os::is_ip_address(address.host)) {
    services = resolver.find_services("_minecraft._tcp." + address.host,
                                      std::min(deadline, Clock::now() + service_lookup_time));
  }
  // Without a record the address itself is the one to try.
  if (services.empty()) services.push_back({address.host, address.port});
  // A record that names no host says that there is no such service.
  if (services.front().host.empty()) return fail("Server service unavailable");
  return services;
}

Result<os::TcpStream> connect_to(os::Resolver& resolver, const ServerAddress& address, Clock::time_point deadline) {
  const auto services = TRY(find_hosts(resolver, address, deadline));
  // Tried in the order in which the resolver gives them; the first address that accepts wins, and
  // a failed one only moves on to the next.
  for (const auto& service : services) {
    const auto& host = service.host;
    for (const auto& ip : os::is_ip_address(host) ? std::vector{host} : resolver.find_addresses(host, deadline)) {
      auto stream = os::TcpStream::connect(ip, service.port, std::min(deadline, Clock::now() + connect_time));
      if (stream) return stream;
    }
  }
  return fail("Server did not respond");
}

// None for a number that does not fit: 4294967296 players would otherwise wrap to 0 in 32 bits.
template <class Integer>
std::optional<Integer> whole_number(const json::Value& value) {
  const auto number = json::as_unsigned(value);
  if (!number || !std::in_range<Integer>(*number)) return std::nullopt;
  return static_cast<Integer>(*number);
}

std::optional<std::string> checked_icon(std::string_view favicon) {
  if (!favicon.starts_with(png_data_url_prefix)) return std::nullopt;
  // Servers of 1.7 to 1.12 break the base64 into lines of 76 characters.
  std::string digits(favicon.substr(png_data_url_prefix.size()));
  std::erase_if(digits, [](char c) { return c == '\r' || c == '\n'; });
  // The icon is made anew from the decoded bytes; the server's own text is not passed on.
  return icon_data_url(from_base64(digits).value_or(""));
}

}  // namespace

Result<ServerStatus> parse_server_status(std::string_view text) {
  const auto status = TRY(json::read<json::Value>(text).context("Invalid server status"));
  if (!status.is_object()) return fail("Invalid server status");
  // Kept as JSON text, since a server may send a plain string or an object of text components.
  auto description = TRY(json::write(json::at(status, "description")));
  const auto& players = json::at(status, "players");
  return ServerStatus{
      .available = true,
      .players = whole_number<std::uint32_t>(json::at(players, "online")),
      .maximum = whole_number<std::uint32_t>(json::at(players, "max")),
      .icon = checked_icon(json::as_text(json::at(status, "favicon")).value_or("")),
      .description = {std::move(description)},
      .checked_at = unix_milliseconds(),
  };
}

namespace {

Result<json::Value> read_client_description(const Path& data_directory, std::string_view game_version) {
  constexpr std::uint64_t max_description_bytes = 8192;
  const auto path = TRY(resolve_managed_path(data_directory, fmt::format("cache/versions/{0}/{0}.jar", game_version)));
  const auto client = TRY(ZipArchive::open(path));
  const auto entry = client.find("version.json");
  if (!entry) return fail("Invalid version metadata");
  const auto text = TRY(client.read(*entry, max_description_bytes));
  return json::read<json::Value>(text);
}

}  // namespace

// The result -1 stands for a protocol that is not known, whether the jar cannot be read or the
// number is missing or too large, so a ping can go ahead without the jar.
std::int32_t read_protocol_version(const Path& data_directory, std::string_view game_version) {
  const auto description = read_client_description(data_directory, game_version).value_or(nullptr);
  return whole_number<std::int32_t>(json::at(description, "protocol_version")).value_or(-1);
}

Result<ServerStatus> ping_server_status(os::Resolver& resolver, const ServerAddress& address, std::int32_t protocol,
                                        Clock::time_point deadline) {
  auto stream = TRY(connect_to(resolver, address, deadline));
  TRY(stream.write(status_request(address, protocol), deadline));
  const auto text = TRY(read_status_text(stream, deadline));
  return parse_server_status(text);
}

}  // namespace velmor
