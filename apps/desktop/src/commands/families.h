// The families of commands, one source file each.
#pragma once

namespace velmor {

// A forward declaration is enough, since the functions take the table by reference. Whoever
// includes this header is spared the frame and its templates.
class Commands;

// A command name may be declared once per table, whichever family declares it. The table throws
// std::logic_error on a second declaration, so a family must not be added twice to the same table.
void add_content_change_commands(Commands& commands);
void add_content_listing_commands(Commands& commands);
void add_content_install_commands(Commands& commands);
void add_mod_update_commands(Commands& commands);
void add_desktop_commands(Commands& commands);
void add_account_commands(Commands& commands);
void add_instance_commands(Commands& commands);
void add_version_commands(Commands& commands);
void add_prepare_command(Commands& commands);
void add_launch_commands(Commands& commands);
void add_log_commands(Commands& commands);
void add_media_commands(Commands& commands);
void add_preference_commands(Commands& commands);
void add_server_status_commands(Commands& commands);
void add_curseforge_commands(Commands& commands);
void add_modrinth_commands(Commands& commands);
void add_social_commands(Commands& commands);
void add_storage_commands(Commands& commands);
void add_wardrobe_commands(Commands& commands);
void add_update_commands(Commands& commands);
void add_pack_commands(Commands& commands);

}  // namespace velmor
