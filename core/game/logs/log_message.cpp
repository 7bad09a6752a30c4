/*
 * Defines how log lines and the pages that carry them are written as JSON.
 */
#include "game/logs/log_message.h"

namespace velmor {

using json::field;

// The words follow the order of the enumerators, Launcher and then Game; changing one order
// without the other would label lines with the wrong source.
template <>
constexpr auto json::words<LogMessage::Source> = std::array{"launcher", "game"};

template <>
constexpr auto json::fields<LogMessage> = json::record("LogMessage",  //
                                                       field<&LogMessage::source>("source"),
                                                       field<&LogMessage::text>("text"),
                                                       field<&LogMessage::timestamp>("timestamp"));
VELMOR_JSON_RECORD(LogMessage);

// `total` counts the lines of the session, and log sharing starts from it to page backwards.
template <>
constexpr auto json::fields<LiveLogPage> = json::record("LiveLogPage",  //
                                                        field<&LiveLogPage::session>("session"),
                                                        field<&LiveLogPage::next>("next"),
                                                        field<&LiveLogPage::total>("total"),
                                                        field<&LiveLogPage::messages>("messages"));
VELMOR_JSON_RECORD(LiveLogPage);

}  // namespace velmor
