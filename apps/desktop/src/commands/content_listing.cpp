/*
 * Binds the commands that read installed content: counts, file lists, details, icons and project
 * membership. None has an activity, so they neither hold an update restart back nor are refused
 * during one. None asks for the main thread either, so they run on the worker pool.
 */
#include "commands/families.h"
#include "commands/frame.h"
#include "launcher/content.h"
#include "launcher/content_index.h"

namespace velmor {
namespace {

auto list_instance_mods(Launcher& launcher, Uuid id) { return list_instance_content(launcher, id, ContentKind::mod); }

// Gives mod_icons the answer that content_icons gives for the kind mod.
auto mod_file_icons(Launcher& launcher, Uuid id, const FileNames& filenames) {
  return content_file_icons(launcher, id, ContentKind::mod, filenames);
}

}  // namespace

void add_content_listing_commands(Commands& commands) {
  commands.add({.name = "content_count"}, keys("id"), count_instance_content);
  commands.add({.name = "content_files"}, keys("id", "kind"), list_instance_content);
  commands.add({.name = "content_listing"}, keys("id", "kind", "bundled"), list_instance_content_details);
  commands.add({.name = "content_icons"}, keys("id", "kind", "filenames"), content_file_icons);
  commands.add({.name = "mods"}, keys("id"), list_instance_mods);
  commands.add({.name = "mod_icons"}, keys("id", "filenames"), mod_file_icons);

  commands.add({.name = "content_identity_files"}, keys("id", "kind", "filenames"), identify_content_files);
  commands.add({.name = "content_membership"}, keys("id", "kind"), collect_content_membership);
  commands.add({.name = "content_membership_stamp"}, keys("id", "kind"), content_membership_stamp);
  commands.add({.name = "check_project_membership"}, keys("id", "kind", "projects"), query_project_membership);
  // The one command here without an instance id: its projects are matched for a kind, not for a
  // single instance.
  commands.add({.name = "indexed_project_matches"}, keys("kind", "projects"), match_indexed_projects);
}

}  // namespace velmor
