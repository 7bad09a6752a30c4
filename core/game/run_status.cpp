/*
 * Maps RunStatus to the JSON object that the page receives; the quoted names are its keys, so
 * changing one changes what the page has to read, even if the C++ member stays the same.
 */
#include "game/run_status.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<RunStatus> =
    json::record("RunStatus",  //
                 field<&RunStatus::revision>("revision"), field<&RunStatus::log_session>("log_session"),
                 field<&RunStatus::playtime_seconds>("playtime_seconds"), field<&RunStatus::has_played>("has_played"),
                 field<&RunStatus::phase>("phase"), field<&RunStatus::message>("message"),
                 field<&RunStatus::pid>("pid"), field<&RunStatus::exit_code>("exit_code"),
                 field<&RunStatus::logs>("logs"), field<&RunStatus::progress>("progress"));
VELMOR_JSON_RECORD(RunStatus);

}  // namespace velmor
