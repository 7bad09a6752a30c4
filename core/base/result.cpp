/*
 * Builds the chain of sentences that a failure is told in. The chain is one string, and
 * `message_size_` marks where the outermost sentence ends. `wrapped_in` is the centre: it adds a
 * sentence in front, carries the cause along and puts advice into the first sentence that can give
 * some. `told_of` goes through it and then records the paths it named, which lets the next
 * `wrapped_in` replace that sentence.
 */
#include "base/result.h"

#include <algorithm>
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

CoreError CoreError::mendable(std::string message, std::string advice) {
  CoreError error(std::move(message));
  error.advice_ = std::move(advice);
  return error;
}

namespace {

/// Whether `sentence` names `subject` as a whole path, not as the start of a longer one.
bool names(std::string_view sentence, std::string_view subject) {
  if (subject.empty()) return false;
  // For the subject "/a/b", the text "/a/b.txt" does not count, since a full stop must end the
  // sentence or be followed by a space. The search goes on after a miss, as the path may come
  // again later.
  for (auto at = sentence.find(subject); at != std::string_view::npos; at = sentence.find(subject, at + 1)) {
    const auto after = sentence.substr(at + subject.size());
    if (after.empty() || std::string_view(" :,;)\"'").find(after.front()) != std::string_view::npos) return true;
    if (after.front() == '.' && (after.size() == 1 || after[1] == ' ')) return true;
  }
  return false;
}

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
    case ELOOP:
      return "A link stands on that path, which the launcher does not follow, or links lead round in a loop. Replace "
             "the link with what it leads to, or remove it, then try again";
    case ENXIO: return in_the_way("A socket or a device where that file belongs");
    default: return {};
  }
}

}  // namespace

CoreError CoreError::told_of(std::string sentence, std::vector<std::string> subjects) const {
  auto told = wrapped_in(sentence);
  // Set after wrapping, because `wrapped_in` returns an error without subjects. They therefore
  // last for just one further sentence.
  told.subjects_ = std::move(subjects);
  return told;
}

CoreError CoreError::without_subject() const {
  if (subjects_.empty()) return *this;
  // Skips the outermost sentence and its ": ". The new error starts with `advised_` false, so that
  // the sentence which takes the dropped one's place can give the advice again.
  CoreError bare(text_.substr(message_size_ + 2), cause_);
  bare.advice_ = advice_;
  return bare;
}

CoreError CoreError::wrapped_in(std::string_view message) const {
  if (std::ranges::any_of(subjects_, [&](const auto& subject) { return names(message, subject); })) {
    // Ends after one more call, since the error without its subject has no subjects left to match.
    return without_subject().wrapped_in(message);
  }
  // Advice already given is not repeated. Otherwise the failure's own advice goes before the one
  // its system code implies.
  const auto advice = advised_ ? std::string() : advice_.empty() ? advice_for(cause<std::errc>()) : advice_;
  auto sentence = advice.empty() ? std::string(message) : fmt::format("{}. {}", message, advice);
  CoreError outer(fmt::format("{}: {}", sentence, text_), cause_);
  // The advice counts as part of the outermost sentence, so `message` returns it too.
  outer.message_size_ = sentence.size();
  outer.advised_ = advised_ || !advice.empty();
  outer.advice_ = advice_;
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
  // One write for text and line end together, so that lines from several threads do not mix.
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace velmor
