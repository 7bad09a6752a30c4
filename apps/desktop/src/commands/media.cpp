/*
 * Binds the commands for screenshots and for the embedded YouTube player.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/screenshots.h"
#include "shell/embed_server.h"

namespace velmor {

void add_media_commands(Commands& commands) {
  commands.add({.name = "screenshots"}, list_screenshots);
  commands.add({.name = "delete_screenshot"}, keys("instanceId", "key", "modified", "size"), trash_screenshot);
  // The server is made once, when the commands are added. The frame copies the work for each call,
  // and the shared pointer makes those copies use the same server.
  commands.add({.name = "youtube_player_base"},
               [server = std::make_shared<EmbedServer>()](App&) { return server->youtube_player_base(); });
}

}  // namespace velmor
