/*
 * Registers the server_status command, which passes its "id" argument straight to
 * recent_server_status.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "game/servers/server_ping.h"
#include "launcher/play.h"

namespace velmor {

void add_server_status_commands(Commands& commands) {
  commands.add({.name = "server_status"}, keys("id"), recent_server_status);
}

}  // namespace velmor
