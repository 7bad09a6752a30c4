#include "base/result.h"

#include <cstdio>

namespace velmor {

CoreError::CoreError(std::string message, std::any cause)
    : text_(std::move(message)), message_size_(text_.size()), cause_(std::move(cause)) {}

CoreError CoreError::from_system(int code) {
  return CoreError(fmt::format("{} (os error {})", std::generic_category().message(code), code), std::errc{code});
}

CoreError CoreError::wrapped_in(std::string_view message) const {
  CoreError outer(fmt::format("{}: {}", message, text_), cause_);
  outer.message_size_ = message.size();
  return outer;
}

bool CoreError::is(std::errc code) const {
  const auto* actual = cause<std::errc>();
  return actual && *actual == code;
}

void report_line(std::string_view line) {
  const auto text = fmt::format("{}\n", line);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace velmor
