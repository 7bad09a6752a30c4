// Recent answers of game servers. The page asks for all of its servers at once, and again and again; this keeps that
// from turning into a flood of pings.
//
// Lock order: a server's entry, then a permit. The table is never held while waiting.
#pragma once

#include <map>
#include <memory>

#include "base/guarded.h"
#include "base/permits.h"
#include "game/servers/server_ping.h"

namespace velmor {

class ServerStatuses {
 public:
  /// A server that does not answer is unavailable, with the icon and description that it showed last.
  Result<ServerStatus> status_of(const ServerAddress& address, std::int32_t protocol);

 private:
  struct Remembered {
    ServerStatus status;
    /// None before the first ping.
    std::optional<Stopwatch> age;
  };
  using Key = std::pair<ServerAddress, std::int32_t>;
  using Entry = std::shared_ptr<Guarded<Remembered>>;

  Result<Entry> admit(const Key& key);
  Result<ServerStatus> ping_in_turn(const ServerAddress& address, std::int32_t protocol);

  Guarded<std::map<Key, Entry>> table_;
  Permits pings_{4};
};

}  // namespace velmor
