// The families of commands, one source file each.
#pragma once

namespace velmor {

class Commands;

void add_instance_commands(Commands& commands);

}  // namespace velmor
