#include "os/loopback_server.h"

#include <libsoup/soup.h>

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
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  auto* body = soup_server_message_get_response_body(message);
  soup_message_body_append(body, SOUP_MEMORY_COPY, response.body.data(), response.body.size());
}

Result<std::uint16_t> listen(SoupServer* server) {
  g_autoptr(GError) error = nullptr;
  if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) return fail("{}", error->message);
  g_autoslist(GUri) addresses = soup_server_get_uris(server);
  return g_uri_get_port(static_cast<GUri*>(addresses->data));
}

/// A server belongs to the thread and the main context that it was made on, so all of its life happens here.
void serve(std::stop_token stop, LoopbackServer::Handler handler, std::promise<Result<std::uint16_t>> started) {
  g_autoptr(GMainContext) context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const Cleanup leave_context([&] { g_main_context_pop_thread_default(context); });

  g_autoptr(SoupServer) server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server, nullptr, answer, &handler, nullptr);
  started.set_value(listen(server));

  const std::stop_callback wake(stop, [&] { g_main_context_wakeup(context); });
  while (!stop.stop_requested()) g_main_context_iteration(context, true);
  soup_server_disconnect(server);
}

}  // namespace

struct LoopbackServer::State {
  std::jthread thread;
  std::uint16_t port;
};

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(Handler handler) {
  std::promise<Result<std::uint16_t>> started;
  auto listening = started.get_future();
  std::jthread thread(serve, std::move(handler), std::move(started));
  const auto port = TRY(listening.get());
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::make_unique<State>(std::move(thread), port)));
}

LoopbackServer::LoopbackServer(std::unique_ptr<State> state) : state_(std::move(state)) {}
LoopbackServer::~LoopbackServer() = default;

std::uint16_t LoopbackServer::port() const { return state_->port; }

}  // namespace velmor::os
