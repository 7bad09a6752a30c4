// Old profiles give the game's arguments as one line, quoted as a shell would read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

/// By the POSIX rules for words, without any expansion. None for an open quote or a trailing backslash.
std::optional<std::vector<std::string>> split_shell_words(std::string_view text);

}  // namespace velmor
