// Name lookups with a deadline, which the C library's resolver does not offer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/time.h"

struct ares_channeldata;

namespace velmor::os {

/// An SRV record.
struct Service {
  std::string host;
  std::uint16_t port = 0;
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
};

/// For one thread at a time. A lookup that fails or runs out of time finds nothing.
class Resolver {
 public:
  /// `name_servers`, as "address:port,…", are asked in place of the system's.
  static Result<Resolver> open(const std::string& name_servers = {});

  /// The most preferred first.
  std::vector<Service> find_services(const std::string& name, Clock::time_point deadline);
  /// IPv4 and IPv6, as text.
  std::vector<std::string> find_addresses(const std::string& host, Clock::time_point deadline);

 private:
  explicit Resolver(ares_channeldata* channel);

  /// When it returns, every lookup has had its callback.
  void wait_for_answers(Clock::time_point deadline);

  std::unique_ptr<ares_channeldata, void (*)(ares_channeldata*)> channel_;
};

}  // namespace velmor::os
