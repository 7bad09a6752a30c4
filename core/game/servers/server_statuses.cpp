/*
 * Answers from memory or by a ping, one entry for each pair of address and protocol. `status_of`
 * gets its entry from `admit` and holds that entry's lock through the ping, so callers for the
 * same pair wait and then share the answer. Different pairs ping side by side, as far as the
 * permits allow.
 */
#include "game/servers/server_statuses.h"

namespace velmor {
namespace {

constexpr std::size_t max_servers = 64;
constexpr auto reuse_time = 30s;
constexpr auto ping_time = 6s;

}  // namespace

Result<ServerStatus> ServerStatuses::status_of(const ServerAddress& address, std::int32_t protocol) {
  const auto entry = TRY(admit({address, protocol}));
  const auto known = entry->lock();
  if (known->age && known->age->elapsed() < reuse_time) return known->status;

  const auto answer = ping_in_turn(address, protocol);
  // A failed ping is remembered like an answer, so it too is not repeated for 30 seconds.
  known->status = answer.value_or(ServerStatus{
      .icon = known->status.icon,
      .description = known->status.description,
      .checked_at = unix_milliseconds(),
  });
  known->age.emplace();
  return known->status;
}

Result<ServerStatuses::Entry> ServerStatuses::admit(const Key& key) {
  const auto table = table_.lock();
  if (table->contains(key)) return table->at(key);
  if (table->size() >= max_servers) {
    // A count of 1 means that only the table holds the entry; one in use survives, so its callers
    // keep sharing it.
    std::erase_if(*table, [](const auto& server) { return server.second.use_count() == 1; });
  }
  if (table->size() >= max_servers) return fail("Too many server status requests");
  return (*table)[key] = std::make_shared<Guarded<Remembered>>();
}

Result<ServerStatus> ServerStatuses::ping_in_turn(const ServerAddress& address, std::int32_t protocol) {
  // Taken before the deadline is set, so that waiting for a permit uses up none of the 6 seconds.
  const auto permit = pings_.take();
  auto resolver = TRY(os::Resolver::open());
  return ping_server_status(resolver, address, protocol, Clock::now() + ping_time);
}

}  // namespace velmor
