/*
 * Turns the callbacks of c-ares into calls that return a list. A lookup passes the address of a
 * local vector along with its query, then `wait_for_answers` polls the sockets of the channel and
 * lets c-ares run the callbacks that fill the vector. Errors are not passed on: they leave the
 * vector empty. The channel is shared by the lookups of one `Resolver`.
 */
#include "os/resolver.h"

#include <ares.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <poll.h>

#include <algorithm>
#include <array>

namespace velmor::os {
namespace {

/// A lost packet is sent again soon enough to fit into a short deadline.
constexpr auto retry_after = 1000ms;
// The longest sleep of one `poll`. Overdue queries and a passed deadline are noticed about this
// late at worst.
constexpr auto timer_check_interval = 100ms;

void collect_services(void* services, int status, int /*timeouts*/, unsigned char* answer, int size) {
  ares_srv_reply* records = nullptr;
  if (status != ARES_SUCCESS || ares_parse_srv_reply(answer, size, &records) != ARES_SUCCESS) return;
  for (const auto* record = records; record; record = record->next) {
    static_cast<std::vector<Service>*>(services)->push_back(
        {record->host, record->port, record->priority, record->weight});
  }
  ares_free_data(records);
}

void collect_addresses(void* addresses, int status, int /*timeouts*/, ares_addrinfo* answer) {
  if (status != ARES_SUCCESS) return;
  for (const auto* node = answer->nodes; node; node = node->ai_next) {
    std::array<char, NI_MAXHOST> text;
    if (getnameinfo(node->ai_addr, node->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) == 0) {
      static_cast<std::vector<std::string>*>(addresses)->emplace_back(text.data());
    }
  }
  ares_freeaddrinfo(answer);
}

std::vector<pollfd> busy_sockets(ares_channel channel) {
  std::array<ares_socket_t, ARES_GETSOCK_MAXNUM> numbers;
  // One bit per socket for reading, and the same again for writing, shifted up by
  // ARES_GETSOCK_MAXNUM. If both bits of index 0 are set, the first socket is watched for both
  // events.
  const auto wanted = static_cast<unsigned>(ares_getsock(channel, numbers.data(), numbers.size()));
  std::vector<pollfd> sockets;
  for (unsigned index = 0; index < numbers.size(); ++index) {
    const bool reads = wanted >> index & 1;
    const bool writes = wanted >> (index + ARES_GETSOCK_MAXNUM) & 1;
    if (reads || writes) sockets.push_back({numbers[index], static_cast<short>(writes ? POLLIN | POLLOUT : POLLIN)});
  }
  return sockets;
}

}  // namespace

Resolver::Resolver(ares_channeldata* channel) : channel_(channel, ares_destroy) {}

Result<Resolver> Resolver::open(const std::string& name_servers) {
  ares_channel channel = nullptr;
  ares_options options{.timeout = retry_after.count()};
  int status = ares_init_options(&channel, &options, ARES_OPT_TIMEOUTMS);
  Resolver resolver(channel);
  if (status == ARES_SUCCESS && !name_servers.empty())
    status = ares_set_servers_ports_csv(channel, name_servers.c_str());
  if (status != ARES_SUCCESS) return fail("{}", ares_strerror(status));
  return resolver;
}

std::vector<Service> Resolver::find_services(const std::string& name, Clock::time_point deadline) {
  std::vector<Service> services;
  ares_query(channel_.get(), name.c_str(), ns_c_in, ns_t_srv, collect_services, &services);
  wait_for_answers(deadline);
  // The weight is widened to `int` before the minus, so it cannot wrap. Priority and weight of
  // 10/5, 10/60 and 5/0 sort as 5/0, 10/60, 10/5.
  std::ranges::sort(services, {}, [](const Service& service) { return std::pair(service.priority, -service.weight); });
  return services;
}

std::vector<std::string> Resolver::find_addresses(const std::string& host, Clock::time_point deadline) {
  std::vector<std::string> addresses;
  const ares_addrinfo_hints hints{.ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM};
  ares_getaddrinfo(channel_.get(), host.c_str(), nullptr, &hints, collect_addresses, &addresses);
  wait_for_answers(deadline);
  return addresses;
}

void Resolver::wait_for_answers(Clock::time_point deadline) {
  const auto channel = channel_.get();
  for (auto sockets = busy_sockets(channel); !sockets.empty() && Clock::now() < deadline;
       sockets = busy_sockets(channel)) {
    poll(sockets.data(), sockets.size(), timer_check_interval.count());
    // With no socket ready, this still repeats the queries that are overdue.
    for (const auto& socket : sockets) {
      // Anything but POLLOUT counts as readable, so c-ares also gets to see errors and hang-ups.
      // Without events both arguments are ARES_SOCKET_BAD, and only the timers are handled.
      ares_process_fd(channel,
                      socket.revents & ~POLLOUT ? socket.fd : ARES_SOCKET_BAD,
                      socket.revents & POLLOUT ? socket.fd : ARES_SOCKET_BAD);
    }
  }
  // Runs the callbacks of lookups still open, with a failure status. Without it, a late answer
  // would write to a vector of a caller that has returned.
  ares_cancel(channel);
}

}  // namespace velmor::os
