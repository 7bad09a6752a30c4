#include "base/result.h"

#include <cerrno>
#include <cstdio>

namespace velmor {

CoreError::CoreError(std::string message, std::any cause)
    : text_(std::move(message)), message_size_(text_.size()), cause_(std::move(cause)) {}

CoreError CoreError::advising(std::string message, std::any cause) {
  CoreError error(std::move(message), std::move(cause));
  error.advised_ = true;
  return error;
}

CoreError CoreError::from_system(int code) {
  return CoreError(fmt::format("{} (os error {})", std::generic_category().message(code), code), std::errc{code});
}

namespace {

/// What the player can do about a system failure, where anything.
std::string advice_for(const std::errc* code) {
  if (!code) return {};
  switch (static_cast<int>(*code)) {
    case ENOSPC:
    case EDQUOT: return "Free some disk space and try again";
    case ENAMETOOLONG: return "Use a shorter name and try again";
    case ENOTDIR: return in_the_way("A file where a folder of that path belongs");
    case EISDIR: return in_the_way("A folder where that file belongs");
    case EROFS: return "Its drive is read-only. Make it writable, then try again";
    case EACCES:
    case EPERM: return "Check that it may be read and written, then try again";
    default: return {};
  }
}

}  // namespace

CoreError CoreError::wrapped_in(std::string_view message) const {
  const auto advice = advised_ ? std::string() : advice_for(cause<std::errc>());
  auto sentence = advice.empty() ? std::string(message) : fmt::format("{}. {}", message, advice);
  CoreError outer(fmt::format("{}: {}", sentence, text_), cause_);
  outer.message_size_ = sentence.size();
  outer.advised_ = advised_ || !advice.empty();
  return outer;
}

std::string in_the_way(std::string_view subject) {
  return fmt::format("{} is in the way. Move or rename it, then try again", subject);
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
