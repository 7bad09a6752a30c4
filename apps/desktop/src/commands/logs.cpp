/*
 * Binds the commands that page through a live log, list and read saved logs, and share one. The
 * saved log and sharing commands first look the instance up and end with the lookup's failure when
 * there is none.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "game/logs/log_sharing.h"
#include "game/logs/saved_logs.h"
#include "launcher/instances.h"

namespace velmor {
namespace {

// Goes straight to the process host with the id and session, so it does not need the instance to
// be in the library.
Result<LiveLogPage> live_log_page(Launcher& launcher, Uuid id, std::uint64_t session, std::uint64_t offset) {
  return launcher.process_host->live_log_page_for(id, session, offset);
}

Result<std::vector<SavedLogFile>> log_files(Launcher& launcher, Uuid id) {
  const auto instance = TRY(find_instance(launcher, id));
  return list_log_files(instance.directory);
}

// The page gives just a file name, while the directory comes from the instance. The process host's
// redactor is handed to the reader along with them.
Result<LogTail> read_log_file(Launcher& launcher, Uuid id, std::string name) {
  const auto instance = TRY(find_instance(launcher, id));
  return read_log_tail(instance.directory, name, launcher.process_host->redactor());
}

Result<std::string> share_log(Launcher& launcher, Uuid id, LogSource source) {
  const auto instance = TRY(find_instance(launcher, id));
  return share_instance_log(launcher.net.http, *launcher.process_host, instance, source);
}

}  // namespace

void add_log_commands(Commands& commands) {
  commands.add({.name = "live_log_page"}, keys("id", "session", "offset"), live_log_page);
  commands.add({.name = "log_files"}, keys("id"), log_files);
  commands.add({.name = "read_log_file"}, keys("id", "name"), read_log_file);
  commands.add({.name = "share_log", .activity = "uploading the game log"}, keys("id", "source"), share_log);
}

}  // namespace velmor
