// The messages between a page and the program, each one JSON text. Every host speaks the same ones.
#pragma once

#include <map>
#include <string>

#include "json/json.h"

namespace velmor::host {

/// The argument object taken apart by key, its values unread: a command reads, and refuses, only what it asks for.
struct Arguments {
  std::map<std::string, json::Raw, std::less<>> values;
  /// Why what the page sent is no argument object, when it is not. Every argument is refused for it.
  std::optional<CoreError> fault;
};

struct Request {
  /// Whatever the page chose; it is handed back with the answer.
  json::Raw id;
  std::string command;
  Arguments args;
};

/// Sets `id` as soon as it is read, so that a call that fails after it can still be answered.
Result<Request> read_request(std::string_view text, json::Raw& id);

std::string success_message(const json::Raw& id, std::string_view value_json);
std::string failure_message(const json::Raw& id, const json::Raw& failure);
/// The failure as its full text.
std::string failure_message(const json::Raw& id, const CoreError& error);
std::string event_message(std::string_view event, std::string_view payload_json);
std::string channel_message(std::string_view channel, std::string_view record_json);

}  // namespace velmor::host
