#include "host/protocol.h"

#include "base/text.h"

namespace velmor {
namespace {

/// A value as it stands, whatever its strings and numbers hold: the id goes back to the page as it came. An id that
/// cannot be read whole, too deep or cut short, or whose bytes are no UTF-8, would spoil the answer that carries it;
/// the call is refused, and answered under a null id.
struct Passed {
  static void read(json::Reader& in, json::Raw& value) {
    const auto text = in.pass_value();
    if (!in.failed() && !is_valid_utf8(text)) in.fail("invalid unicode code point");
    value.text = in.failed() ? "null" : std::string(text);
  }
  static void write(json::Writer& out, const json::Raw& value) { out.raw(value.text); }
};

/// The argument object by key. Anything else stays as the reason why each argument is refused.
struct PassedArguments {
  static void read(json::Reader& in, host::Arguments& args) {
    if (in.peek() != json::Kind::object) {
      args.fault = json::read<decltype(args.values)>(in.pass_value(), json::Origin::argument).error();
      return;
    }
    in.enter_object({});
    while (const auto key = in.next_key()) {
      auto& value = args.values[std::string(*key)];
      value.text = in.pass_value();
    }
  }
  static void write(json::Writer& out, const host::Arguments& args) { json::write(out, args.values); }
};

}  // namespace

template <>
constexpr auto json::fields<host::Request> =
    json::record("Call",  //
                 json::field<&host::Request::id, Passed>("id"), json::field<&host::Request::command>("command"),
                 json::field<&host::Request::args, PassedArguments>("args").defaulted_on_null());

namespace host {
namespace {

std::string as_json(std::string_view text) { return json::write(text).value(); }

}  // namespace

Result<Request> read_request(std::string_view text, json::Raw& id) {
  json::Reader in(text);
  Request request;
  json::read(in, request);
  id = request.id;
  TRY(in.finish().context("Invalid call"));
  return request;
}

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
