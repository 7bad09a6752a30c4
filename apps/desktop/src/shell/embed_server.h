// The video player refuses to run in a page without a web origin, which the program's own has not. So the page frames
// a page from this loopback server, and that one frames the player.
#pragma once

#include "base/guarded.h"
#include "os/loopback_server.h"

namespace velmor {

class EmbedServer {
 public:
  /// The address to put a video's id behind. The first call that succeeds starts the server. From any thread.
  Result<std::string> youtube_player_base();

 private:
  Guarded<std::unique_ptr<os::LoopbackServer>> server_;
};

}  // namespace velmor
