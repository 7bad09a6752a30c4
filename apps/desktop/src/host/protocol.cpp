#include "host/protocol.h"

namespace velmor {

template <>
constexpr auto json::fields<host::Request> =
    json::record("Call",  //
                 json::field<&host::Request::id>("id"), json::field<&host::Request::command>("command"),
                 json::field<&host::Request::args>("args").defaulted_on_null());

namespace host {
namespace {

std::string as_json(std::string_view text) { return json::write(text).value(); }

}  // namespace

Result<Request> read_request(std::string_view text) { return json::read<Request>(text).context("Invalid call"); }

std::string success_message(const json::Raw& id, std::string_view value_json) {
  return fmt::format(R"({{"id":{},"ok":{}}})", id.text, value_json);
}

std::string failure_message(const json::Raw& id, const json::Raw& failure) {
  return fmt::format(R"({{"id":{},"error":{}}})", id.text, failure.text);
}

std::string failure_message(const json::Raw& id, const CoreError& error) {
  return failure_message(id, json::Raw{as_json(error.text())});
}

std::string event_message(std::string_view event, std::string_view payload_json) {
  return fmt::format(R"({{"event":{},"payload":{}}})", as_json(event), payload_json);
}

std::string channel_message(std::string_view channel, std::string_view record_json) {
  return fmt::format(R"({{"channel":{},"record":{}}})", as_json(channel), record_json);
}

}  // namespace host
}  // namespace velmor
