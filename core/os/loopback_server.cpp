#include "os/loopback_server.h"

#include <libsoup/soup.h>

#include <deque>
#include <future>
#include <thread>

#include "base/cleanup.h"

namespace velmor::os {
namespace {

void answer(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, void* handler) {
  auto* address = soup_server_message_get_uri(message);
  const char* query = g_uri_get_query(address);
  const LoopbackServer::Request request{
      soup_server_message_get_method(message), g_uri_get_path(address), query ? query : ""};
  const auto response = (*static_cast<LoopbackServer::Handler*>(handler))(request);

  soup_server_message_set_status(message, response.status, nullptr);
  auto* headers = soup_server_message_get_response_headers(message);
  // A connection kept for a next request is not let go when its client hangs up, and would hold its descriptor.
  soup_message_headers_append(headers, "Connection", "close");
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  auto* body = soup_server_message_get_response_body(message);
  soup_message_body_append(body, SOUP_MEMORY_COPY, response.body.data(), response.body.size());
}

/// The connections that wait for their request, oldest first. They are the server's; this only ends the ones that
/// wait too long or too many. All of it happens on the server's thread.
class Connections {
 public:
  Connections(SoupServer* server, LoopbackServer::Limits limits) : server_(server), limits_(limits) {}
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections() {
    while (!open_.empty()) forget(*open_.front());
  }

  void accept(GSocketConnection* connection) {
    if (open_.size() >= limits_.connections) end(*open_.front());
    auto& open = *open_.emplace_back(std::make_unique<Open>(this, connection));
    g_object_weak_ref(G_OBJECT(connection), on_finalized, &open);
    open.timer = g_timeout_source_new(static_cast<unsigned>(limits_.idle.count()));
    g_source_set_callback(open.timer, on_idle, &open, nullptr);
    g_source_attach(open.timer, g_main_context_get_thread_default());

    g_autoptr(GSocketAddress) local = g_socket_connection_get_local_address(connection, nullptr);
    g_autoptr(GSocketAddress) remote = g_socket_connection_get_remote_address(connection, nullptr);
    if (!soup_server_accept_iostream(server_, G_IO_STREAM(connection), local, remote, nullptr)) end(open);
  }

 private:
  struct Open {
    Connections* owner;
    GSocketConnection* connection;
    GSource* timer = nullptr;
    bool is_alive = true;
  };

  static void on_finalized(void* data, GObject*) {
    auto& open = *static_cast<Open*>(data);
    open.is_alive = false;
    open.owner->forget(open);
  }

  static gboolean on_idle(void* data) {
    auto& open = *static_cast<Open*>(data);
    open.owner->end(open);
    return G_SOURCE_REMOVE;
  }

  /// The server reads the end of the stream and lets the connection go, descriptor and all.
  void end(Open& open) {
    g_socket_shutdown(g_socket_connection_get_socket(open.connection), true, true, nullptr);
    forget(open);
  }

  void forget(Open& open) {
    if (open.is_alive) g_object_weak_unref(G_OBJECT(open.connection), on_finalized, &open);
    g_source_destroy(open.timer);
    g_source_unref(open.timer);
    std::erase_if(open_, [&](const auto& each) { return each.get() == &open; });
  }

  SoupServer* server_;
  LoopbackServer::Limits limits_;
  std::deque<std::unique_ptr<Open>> open_;
};

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, void* connections) {
  static_cast<Connections*>(connections)->accept(connection);
  return true;
}

Result<std::uint16_t> listen(GSocketService* service) {
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) any_port = g_inet_socket_address_new(loopback, 0);
  g_autoptr(GSocketAddress) bound = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_socket_listener_add_address(
          G_SOCKET_LISTENER(service), any_port, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error)) {
    return fail("{}", error->message);
  }
  return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
}

/// A server belongs to the thread and the main context that it was made on, so all of its life happens here.
void serve(std::stop_token stop, LoopbackServer::Handler handler, LoopbackServer::Limits limits,
           std::promise<Result<std::uint16_t>> started) {
  g_autoptr(GMainContext) context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const Cleanup leave_context([&] { g_main_context_pop_thread_default(context); });

  g_autoptr(SoupServer) server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server, nullptr, answer, &handler, nullptr);
  Connections connections(server, limits);
  // The server's own listener takes every client, and knows no end for a silent one.
  g_autoptr(GSocketService) service = g_socket_service_new();
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), &connections);
  started.set_value(listen(service));

  const std::stop_callback wake(stop, [&] { g_main_context_wakeup(context); });
  while (!stop.stop_requested()) g_main_context_iteration(context, true);
  g_socket_service_stop(service);
  g_socket_listener_close(G_SOCKET_LISTENER(service));
  soup_server_disconnect(server);
}

}  // namespace

struct LoopbackServer::State {
  std::jthread thread;
  std::uint16_t port;
};

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(Handler handler, Limits limits) {
  std::promise<Result<std::uint16_t>> started;
  auto listening = started.get_future();
  std::jthread thread(serve, std::move(handler), limits, std::move(started));
  const auto port = TRY(listening.get());
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::make_unique<State>(std::move(thread), port)));
}

LoopbackServer::LoopbackServer(std::unique_ptr<State> state) : state_(std::move(state)) {}
LoopbackServer::~LoopbackServer() = default;

std::uint16_t LoopbackServer::port() const { return state_->port; }

}  // namespace velmor::os
