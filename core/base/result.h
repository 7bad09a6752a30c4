// Failures as values. Every operation that can fail returns a Result; nothing is thrown across a folder.
#pragma once

#include <fmt/core.h>

#include <any>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace velmor {

/// A chain of sentences, outermost first, as the player reads them. The innermost may carry a typed cause
/// (a `std::errc`, an HTTP status), so that callers decide on that and never on the wording.
class CoreError {
 public:
  explicit CoreError(std::string message, std::any cause = {});

  /// A sentence that itself says what the player can do, so that no sentence over it says that again.
  static CoreError advising(std::string message, std::any cause = {});

  /// The failure of a system call, from its `errno`.
  static CoreError from_system(int code);
  /// A failure that the system gives no code for, met on what stands at a path (a pipe where a file belongs): the
  /// first sentence over it says `advice`, as it would for a system failure that the player can mend.
  static CoreError mendable(std::string message, std::string advice);

  /// This failure, told in `sentence`, which names the files or folders `subjects` that it was met on; the first
  /// sentence says what to do. A sentence put straight over it that names one of them takes its place, so that no
  /// failure names a path twice.
  CoreError told_of(std::string sentence, std::vector<std::string> subjects) const;
  /// This failure without the sentence of its subject: for a file told as the one it is made to become.
  CoreError without_subject() const;

  /// This failure as the source of a new outermost sentence. The first sentence over a system failure that the player
  /// can mend, such as a full disk, ends with what to do about it.
  CoreError wrapped_in(std::string_view message) const;

  /// The outermost sentence alone.
  std::string_view message() const { return std::string_view(text_).substr(0, message_size_); }
  /// Every sentence, joined by ": ".
  const std::string& text() const { return text_; }

  template <class Cause>
  const Cause* cause() const {
    return std::any_cast<Cause>(&cause_);
  }
  bool is(std::errc code) const;
  bool is_not_found() const { return is(std::errc::no_such_file_or_directory); }

 private:
  std::string text_;
  std::size_t message_size_;
  std::any cause_;
  bool advised_ = false;
  /// What the first sentence over this failure says to do, where its cause does not tell.
  std::string advice_;
  /// While the outermost sentence is the one of `told_of`: the paths it names.
  std::vector<std::string> subjects_;
};

using Failure = std::unexpected<CoreError>;

template <class T = void>
class [[nodiscard]] Result : public std::expected<T, CoreError> {
 public:
  using std::expected<T, CoreError>::expected;

  /// Puts a sentence in front of a failure. It is only formatted when there is one.
  template <class... Args>
  Result context(fmt::format_string<Args...> sentence, Args&&... args) && {
    if (!this->has_value())
      this->error() = this->error().wrapped_in(fmt::format(sentence, std::forward<Args>(args)...));
    return std::move(*this);
  }

  /// As `context`, for a failure met on a temporary that `sentence` tells as what it stands for: the sentence of the
  /// failure's own subject, the temporary's path, is left out.
  template <class... Args>
  Result told_as(fmt::format_string<Args...> sentence, Args&&... args) && {
    if (!this->has_value()) {
      this->error() = this->error().without_subject().wrapped_in(fmt::format(sentence, std::forward<Args>(args)...));
    }
    return std::move(*this);
  }

  /// Says that a failure is of no consequence here.
  void ignore() const {}
};

template <class... Args>
Failure fail(fmt::format_string<Args...> sentence, Args&&... args) {
  return Failure(CoreError(fmt::format(sentence, std::forward<Args>(args)...)));
}

inline Failure fail(CoreError error) { return Failure(std::move(error)); }

/// The advice over something that stands where the launcher must put its own, `subject` saying what it is.
std::string in_the_way(std::string_view subject);

/// Writes one line to standard error: where failures go that have no caller to return to.
void report_line(std::string_view line);

template <class... Args>
void report(fmt::format_string<Args...> line, Args&&... args) {
  report_line(fmt::format(line, std::forward<Args>(args)...));
}

}  // namespace velmor

/// The value of a Result, or an early return with its failure. Give it a statement of its own: g++ does not destroy
/// the finished parts of a half-built argument list or initializer when it returns from the middle of one.
#define TRY(...)                                                      \
  ({                                                                  \
    auto tried_ = (__VA_ARGS__);                                      \
    if (!tried_) return ::velmor::Failure(std::move(tried_).error()); \
    *std::move(tried_);                                               \
  })

template <>
struct fmt::formatter<velmor::CoreError> {
  constexpr auto parse(format_parse_context& context) { return context.begin(); }
  auto format(const velmor::CoreError& error, format_context& context) const {
    return fmt::format_to(context.out(), "{}", error.text());
  }
};
