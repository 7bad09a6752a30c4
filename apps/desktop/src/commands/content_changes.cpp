/*
 * Binds the commands that change, remove and restore installed content. The undo, finish and
 * discard commands name an earlier removal by its batch. Thin wrappers fit the launcher's
 * functions to the flat list of keys that the frame reads.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "content/removal/removal.h"
#include "launcher/content.h"

namespace velmor {
namespace {

Result<std::optional<RemovalResult>> change_mod(Launcher& launcher, Uuid id, const std::string& filename,
                                                const std::string& action) {
  return change_content(launcher, id, ContentKind::mod, filename, action);
}

// The frame fills parameters one by one, while remove_content takes the last four as one
// aggregate. The braces fill it by position, so their order must follow the members of that
// struct.
Result<RemovalResult> remove_selection(Launcher& launcher, Uuid id, ContentKind kind, const std::string& filename,
                                       bool include_dependents, const FileNames& expected_dependents,
                                       const FileNames& cleanup_dependencies) {
  return remove_content(launcher, id, kind, {filename, include_dependents, expected_dependents, cleanup_dependencies});
}

// The lock is a temporary that lasts to the end of the full expression, so the library stays
// locked while the list is built.
std::vector<HeldBackRemoval> held_back_now(Launcher& launcher) { return held_back_removals(*launcher.library.lock()); }

}  // namespace

void add_content_change_commands(Commands& commands) {
  commands.add(
      {.name = "change_mod", .activity = "updating an installed mod"}, keys("id", "filename", "action"), change_mod);
  commands.add({.name = "change_content", .activity = "updating installed content"},
               keys("id", "kind", "filename", "action"),
               change_content);
  commands.add({.name = "set_content_managed", .activity = "saving content settings"},
               keys("id", "kind", "filename", "managed"),
               set_content_managed);
  // Keys pair with parameters by position, not by name. The last two are both FileNames, so
  // swapping expectedDependents and cleanupDependencies would still compile and hand each list to
  // the wrong parameter.
  commands.add({.name = "remove_content", .activity = "removing content"},
               keys("id", "kind", "filename", "includeDependents", "expectedDependents", "cleanupDependencies"),
               remove_selection);
  commands.add({.name = "undo_content_removal", .activity = "restoring removed content"},
               keys("id", "kind", "batch"),
               undo_content_removal);
  // Takes no kind, unlike undo and discard. The cleanup is nudged only when finishing succeeds.
  commands.add({.name = "finish_mod_removal", .activity = "finishing a mod removal", .nudges_cleanup = true},
               keys("id", "batch"),
               complete_mod_removal);
  commands.add({.name = "held_back_removals"}, held_back_now);
  commands.add({.name = "discard_held_removal", .activity = "moving removed content to the trash"},
               keys("id", "kind", "batch"),
               discard_held_content_removal);
}

}  // namespace velmor
