// Which window may call which command. Commands can run any executable, so a window that is not listed may call none.
#pragma once

#include <string_view>

#include "base/result.h"

namespace velmor {

inline constexpr std::string_view main_window = "main";
/// A log window's label is this and its instance's id.
inline constexpr std::string_view log_window_prefix = "logs-";

Result<> check_window_permission(std::string_view window, std::string_view command);

}  // namespace velmor
