// The messages between a page and the program, each one JSON text. Every host speaks the same ones.
#pragma once

#include <map>
#include <string>

#include "json/json.h"

namespace velmor::host {

using Arguments = std::map<std::string, json::Raw>;

struct Request {
  /// Whatever the page chose; it is handed back with the answer.
  json::Raw id;
  std::string command;
  Arguments args;
};

Result<Request> read_request(std::string_view text);

std::string success_message(const json::Raw& id, std::string_view value_json);
std::string failure_message(const json::Raw& id, const json::Raw& failure);
/// The failure as its full text.
std::string failure_message(const json::Raw& id, const CoreError& error);
std::string event_message(std::string_view event, std::string_view payload_json);
std::string channel_message(std::string_view channel, std::string_view record_json);

}  // namespace velmor::host
